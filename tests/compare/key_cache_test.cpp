// The key files' prepared copies give exactly the list made from the text, and a
// copy of another layout is made anew.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <sys/stat.h>
#include "compare/key_cache.h"
#include "outside/rankmill/key_list_bytes.h"
#include "support/fixture_db.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

QByteArray key_text(int keys = 3) {
    QByteArray t = QByteArray::number(keys) + " 128\r\n";
    for (int k = 0; k < keys; ++k) {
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

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::string list_of_text(const QByteArray& text) {
    KeyFile file;
    QString error;
    EXPECT_TRUE(parse_key_file(text.toStdString(), file, error)) << error.toStdString();
    return bytes_of(key_list_of(file));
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

// Copies are read into one buffer a thread keeps: a copy larger than any before it
// (the buffer grows while reading), a small one after a large one (the buffer's
// tail holds the large one's bytes), a copy cut short and one with bytes past its
// end (made anew), each read with and without the stat its caller made.
TEST(KeyCache, CopiesOfEverySizeComeBackWholeAndCutOrLongerOnesAreMadeAnew) {
    FixtureDb fixture;
    const QString large = fixture.folder() + "L_HD", small = fixture.folder() + "S_HD";
    const QByteArray large_text = key_text(1000), small_text = key_text(2);
    write_file(large, large_text);
    write_file(small, small_text);
    const std::string large_list = list_of_text(large_text), small_list = list_of_text(small_text);
    ASSERT_GT(large_list.size(), size_t(1) << 17);

    QString error;
    for (bool with_stat : {false, true}) {
        auto read = [&](const QString& path) {
            rankmill::KeyList list;
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(with_stat ? read_key_list_cached(path, st, list, error) : read_key_list_cached(path, list, error))
                << error.toStdString();
            return bytes_of(list);
        };
        for (int round = 0; round < 2; ++round) {  // the first makes the copies
            EXPECT_EQ(read(large), large_list);
            EXPECT_EQ(read(small), small_list);
            EXPECT_EQ(read(large), large_list);
        }
        for (int change : {-1, +1}) {
            QFile copy(key_cache_path(large));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            const QByteArray whole = copy.readAll();
            copy.close();
            write_file(key_cache_path(large), change < 0 ? whole.left(whole.size() - 8) : whole + QByteArray(8, '\0'));
            EXPECT_EQ(read(large), large_list);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), whole);  // made anew
        }
    }
}
