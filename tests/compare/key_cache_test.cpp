// The key files' prepared copies give exactly the list made from the text, and a
// copy of another layout is made anew.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include "compare/key_cache.h"
#include "outside/rankmill/key_list_bytes.h"
#include "support/fixture_db.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

QByteArray key_text() {
    QByteArray t = "3 128\r\n";
    for (int k = 0; k < 3; ++k) {
        t += QByteArray::number(10 + 30 * k) + " 40.5 " + QByteArray::number(1.5 + k) + " " + QByteArray::number(-3 + 2.5 * k) + "\r\n";
        for (int line = 0; line < 7; ++line) {
            for (int i = 0; i < (line < 6 ? 20 : 8); ++i) t += (i ? " " : "") + QByteArray::number((k * 37 + line * 11 + i * 5) % 200);
            t += "\r\n";
        }
    }
    return t;
}

std::string bytes_of(const rankmill::KeyList& k) {
    std::string out;
    rankmill::append_key_list_bytes(k, out);
    return out;
}

}  // namespace

TEST(KeyCache, TheCopyGivesTheListMadeFromTheTextAndAnotherLayoutIsMadeAnew) {
    FixtureDb fixture;
    const QString path = fixture.folder() + "K_HD";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(key_text());
    }
    KeyFile file;
    QString error;
    ASSERT_TRUE(parse_key_file(key_text().toStdString(), file, error));
    const std::string expected = bytes_of(key_list_of(file));

    auto read = [&] {
        rankmill::KeyList list;
        EXPECT_TRUE(read_key_list_cached(path, list, error)) << error.toStdString();
        return bytes_of(list);
    };
    EXPECT_EQ(read(), expected);  // made from the text, copy written
    ASSERT_TRUE(QFile::exists(key_cache_path(path)));
    EXPECT_EQ(read(), expected);  // from the copy

    // A copy kept by a build with another list layout (the number after the header).
    QFile copy(key_cache_path(path));
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    QByteArray bytes = copy.readAll();
    ASSERT_GT(bytes.size(), 44);
    const std::uint32_t other = rankmill::kKeyListLayout + 1;
    std::memcpy(bytes.data() + 40, &other, sizeof other);
    copy.seek(0);
    copy.write(bytes);
    copy.close();
    EXPECT_EQ(read(), expected);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    std::uint32_t layout = 0;
    std::memcpy(&layout, copy.readAll().constData() + 40, sizeof layout);
    EXPECT_EQ(layout, rankmill::kKeyListLayout);
}
