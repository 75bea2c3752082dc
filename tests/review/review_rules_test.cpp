/*
 * Checks three review rules: how a match score is printed, which of two animal ids survives when a
 * pending animal is matched to a library one, and how an encounter's photographs become a numbered
 * table. The photo table tests create empty .jpg files in a temporary folder, so a listed photo
 * counts as present only when its file was touched.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "review/match_rules.h"
#include "review/photo_table.h"
#include "review/review_error.h"

namespace tavrin {
namespace {

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

TEST(ReviewCandidateScore, ScoresAboveOneAreSqueezed) {
    // Scores at or below one pass through unchanged (0.8 prints as 0.8000, and 1.0 stays exactly
    // 1.0); 3.2 comes out below one, as 0.7674.
    EXPECT_EQ(review_score_text(review_candidate_score(3.2)), "0.7674");
    EXPECT_EQ(review_score_text(review_candidate_score(0.8)), "0.8000");
    EXPECT_EQ(review_candidate_score(1.0), 1.0f);
}

TEST(ChooseSurvivingId, LabelDigitsAndDates) {
    struct Case {
        const char* name;
        QString pending;
        QDateTime pending_date;
        QString candidate;
        QDateTime library_date;
        bool label_red;
        QString old_id, surviving;
        bool takes;
    };
    // Read together, the cases give the rule. The id photographed first survives, and a tie goes
    // to the candidate. A candidate id beginning with a digit loses to a pending id that does not,
    // while two digit ids fall back to the dates. A red pending label keeps the pending id
    // whatever the dates.
    const Case cases[] = {
        {"candidate photographed first", "Ab01", day(2004, 6, 1), "Cd02", day(2001, 3, 15), false, "Ab01", "Cd02", true},
        {"pending photographed first", "Ab01", day(2001, 3, 15), "Cd02", day(2004, 6, 1), false, "Cd02", "Ab01", false},
        {"same date: candidate survives", "Ab01", day(2001, 3, 15), "Cd02", day(2001, 3, 15), false, "Ab01", "Cd02", true},
        {"only candidate begins with a digit", "Ab01", day(2004, 6, 1), "7B", day(2001, 3, 15), false, "7B", "Ab01", false},
        {"both begin with digits: dates decide", "12", day(2004, 6, 1), "7B", day(2001, 3, 15), false, "12", "7B", true},
        {"pending label chosen", "Ab01", day(2004, 6, 1), "Cd02", day(2001, 3, 15), true, "Cd02", "Ab01", false},
    };
    for (const Case& c : cases) {
        const MergeChoice m = choose_surviving_id(c.pending, c.pending_date, c.candidate, c.library_date, c.label_red);
        EXPECT_EQ(m.merge.old_id, c.old_id) << c.name;
        EXPECT_EQ(m.merge.surviving_id, c.surviving) << c.name;
        // The flag is true in exactly the cases where the candidate's id survives.
        EXPECT_EQ(m.pending_takes_candidate_id, c.takes) << c.name;
    }
}

class PhotoTableTest : public ::testing::Test {
protected:
    void touch(const QString& photo) {
        QFile f(folder + photo + ".jpg");
        f.open(QIODevice::WriteOnly);
    }
    QTemporaryDir dir;
    // Declared after dir, so the temporary folder exists when its path is read; the trailing slash
    // is needed because names are appended directly.
    QString folder = dir.path() + "/";
};

TEST_F(PhotoTableTest, KeepsExistingPhotosAndTakesTheFirstDateOfAll) {
    for (const char* p : {"A", "B", "D"}) touch(p);
    const std::vector<EncounterPhoto> photos{
        {"A", "A_HD", "Head", day(2004, 6, 2), "M", "R", "first"},
        {"B", "B_FL", "Flank", day(2004, 6, 3), "", "R", ""},
        {"C", "C_HD", "Head", day(2001, 1, 1), "M", "L", "file missing"},
        {"D", "D_HD", "Head", QDateTime(), "M", "", "no date"},
        {"../A", "E_HD", "Head", day(2004, 6, 9), "M", "L", "not a file name"},
    };
    // C has no file and "../A" is not a plain file name, so three of the five rows remain,
    // numbered from 1 in list order; D stays even though it has no date.
    const PhotoTable t = load_photo_table(photos, folder, "Ab01");
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.row(1).photo, "A");
    EXPECT_EQ(t.row(1).facing, "R");
    EXPECT_EQ(t.row(1).side, "M");
    EXPECT_EQ(t.row(1).date, "2004-06-02");
    EXPECT_EQ(t.row(2).facing, "L");  // side empty: both "L"
    EXPECT_EQ(t.row(2).side, "L");
    EXPECT_EQ(t.row(3).facing, "L");  // facing empty: both "L"
    EXPECT_EQ(t.row(3).side, "L");
    // The first date is the earliest over all listed photos, including C, whose file is missing
    // and which is left out of the table.
    EXPECT_EQ(t.first_date, day(2001, 1, 1));

    EXPECT_EQ(load_photo_table({}, folder, "x").first_date, review_start_date());
}

TEST_F(PhotoTableTest, MoreThan200ExistingPhotosIsAnError) {
    std::vector<EncounterPhoto> photos;
    for (int i = 0; i < 201; ++i) {
        const QString name = QString("P%1").arg(i);
        touch(name);
        photos.push_back({name, name + "_HD", "Head", day(2004, 1, 1), "M", "L", ""});
    }
    // Dropping P200 leaves 200 existing photos, which load; putting it back makes 201, which must
    // raise a ReviewError naming the animal id passed in.
    photos.pop_back();
    EXPECT_EQ(load_photo_table(photos, folder, "Ab01").count(), 200);
    photos.push_back({"P200", "P200_HD", "Head", day(2004, 1, 1), "M", "L", ""});
    try {
        load_photo_table(photos, folder, "Ab01");
        FAIL() << "no error";
    } catch (const ReviewError& e) {
        EXPECT_TRUE(e.description().contains("Ab01"));
    }
}

}  // namespace
}  // namespace tavrin
