// The sample's animals, poses and photographs are fixed by their seeds alone: the
// same under every compiler and standard library. The digests were taken from the
// build that measured the sample's stored score models; a change here changes the
// sample, and those figures must be measured again (bench/sample_stats).
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QImage>
#include "main/sample/synthetic_animal.h"
#include "support/qt_test_app.h"

using namespace tavrin::sample;

namespace {

QByteArray draws_digest(const AnimalPattern& a, const PhotoPose& pose) {
    QByteArray text;
    for (const BodyMark& m : a.marks)
        text += QByteArray::number(m.u, 'g', 17) + ' ' + QByteArray::number(m.v, 'g', 17) + ' ' +
                QByteArray::number(m.size, 'g', 17) + ' ' + QByteArray::number(m.tilt, 'g', 17) + '\n';
    for (double x : {pose.angle_deg, pose.length, pose.bend, pose.brightness}) text += QByteArray::number(x, 'g', 17) + '\n';
    text += QByteArray::number(pose.scene_seed);
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

QByteArray picture_digest(const QImage& img) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < img.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
    return h.result().toHex();
}

}  // namespace

TEST(SampleDraws, AreFixedByTheSeedAlone) {
    tavrin::testing::qt_test_app();
    struct Case {
        PatternKind kind;
        std::uint32_t seed;
        int photo;
        const char* draws;
        const char* picture;
    };
    const Case cases[] = {
        {PatternKind::Stripes, 3, 1, "fef7810378a429ff3b233355a266a563047d494b", "85aae03ff1144233a7d15eb29fe5df38be7c9634"},
        {PatternKind::Dots, 1002, 2, "92a6684f0c1eca3e3295259a36ccfa2bb5f3497c", "e7c619bc9c049dc05617526fce615bd7b5e8a6c5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const AnimalPattern a = make_pattern(c.kind, c.seed);
        const PhotoPose pose = pose_for_photo(c.seed, c.photo, 800);
        EXPECT_EQ(draws_digest(a, pose), c.draws);
        // The background, the body's place and the sensor noise are drawn while painting.
        EXPECT_EQ(picture_digest(render_photo(a, pose)), c.picture);
    }
}
