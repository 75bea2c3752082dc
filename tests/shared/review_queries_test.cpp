#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <random>
#include <vector>
#include "shared/database/project_queries.h"
#include "shared/database/query_texts.h"
#include "support/fixture_db.h"

// The review's queries on table temp: which index each one reads through, and that
// they rank, pick and delete exactly the rows that the plain queries over the former
// indexes did.
namespace tavrin {
namespace {

using testing::FixtureDb;

QString start_query(const char* name, bool combine) {
    for (const sql::NamedSql& q : sql::start_queries(false, combine, true))
        if (std::strcmp(q.first, name) == 0) return QString::fromUtf8(q.second);
    ADD_FAILURE() << "no query " << name;
    return {};
}

// SQLite's plan, one step a line ("SEARCH t USING ..."), with a value in place of
// each parameter.
QStringList plan(FixtureDb& fx, QString sql) {
    sql.replace(QRegularExpression(QStringLiteral(":p\\w+")), QStringLiteral("'Ab01'"));
    QSqlQuery q(fx.db().connection());
    if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) ADD_FAILURE() << q.lastError().text().toStdString();
    QStringList steps;
    while (q.next()) steps << q.value(3).toString();
    return steps;
}

// The queries' own intermediate results ("m", the pnames of each picture, a union)
// are read whole; a table never is.
bool scans_a_table(const QString& step) {
    return step.startsWith(QLatin1String("SCAN ")) && step != QLatin1String("SCAN m") &&
           step != QLatin1String("SCAN n") && step != QLatin1String("SCAN names") &&
           !step.startsWith(QLatin1String("SCAN (subquery-"));
}

TEST(ReviewQueryPlans, EachReviewQueryReadsTempThroughItsIndexesAndScansNoTable) {
    FixtureDb fx;
    const char* pname_range = "SEARCH temp USING INDEX temp_by_picture_pname (imgPname=? AND pname=?)";
    const char* stray = "SEARCH temp USING INDEX temp_by_stray_pname (pname=?)";
    struct Case {
        const char* query;
        bool combine;
        std::vector<const char*> temp_steps;
    };
    for (const Case& c : {
             Case{"q_best_ids_for_id", true, {"SEARCH t USING COVERING INDEX temp_by_picture_pname (imgPname=?)"}},
             Case{"q_best_pair",
                  true,
                  {"SEARCH t USING COVERING INDEX temp_by_picture_pname (imgPname=? AND pname>?)",
                   "SEARCH t USING INDEX temp_by_picture_pname (imgPname=? AND pname=? AND imgFname=? AND score=?)"}},
             Case{"q_delete_temp_for_id", true, {"SEARCH temp USING INDEX temp_by_picture_pname (imgPname=?)"}},
             Case{"q_delete_marked_temp", true, {pname_range}},
             Case{"q_delete_marked_stray_temp", true, {stray}},
             Case{"q_best_ids_for_pname",
                  false,
                  {"SEARCH t USING INDEX temp_by_picture_pname (imgPname=? AND pname=?)",
                   "SEARCH t USING INDEX temp_by_stray_pname (pname=?)"}},
             Case{"q_delete_temp_pname", false, {pname_range}},
             Case{"q_delete_stray_temp_pname", false, {stray}},
         }) {
        const QStringList steps = plan(fx, start_query(c.query, c.combine));
        for (const char* want : c.temp_steps)
            EXPECT_TRUE(steps.contains(QString::fromUtf8(want))) << c.query << ": " << steps.join(" | ").toStdString();
        for (const QString& s : steps) EXPECT_FALSE(scans_a_table(s)) << c.query << ": " << s.toStdString();
    }
}

// temp as the review found it before: an index on pname and one on the pending
// picture (alone, or with the library picture and score).
void use_former_indexes(FixtureDb& fx, const char* picture_index) {
    fx.exec("DROP INDEX temp_by_picture_pname");
    fx.exec("DROP INDEX temp_by_stray_pname");
    fx.exec("CREATE INDEX temp_by_pname ON temp(pname)");
    fx.exec(picture_index);
}

void reopen(FixtureDb& fx) {
    fx.db().close();
    ASSERT_EQ(fx.db().open(fx.path()), QString());
}

const char* kFormerPictureIndex = "CREATE INDEX temp_by_imgpname ON temp(imgPname)";

// A database made before gains the new indexes when opened and loses the former ones
// they replace.
TEST(ReviewQueryPlans, AnOlderDatabaseGetsTheNewIndexesWhenOpened) {
    for (const char* former :
         {kFormerPictureIndex, "CREATE INDEX temp_by_picture_pair ON temp(imgPname, imgFname, score)"}) {
        FixtureDb fx;
        use_former_indexes(fx, former);
        reopen(fx);
        const QString indexes = "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master"
                                " WHERE type = 'index' AND tbl_name = 'temp' ORDER BY name)";
        EXPECT_EQ(fx.scalar(indexes).toString(), "temp_by_picture_pname temp_by_stray_pname") << former;
    }
}

// The former texts of the review's queries on temp, read through the former indexes:
// the reference for what the review shows. The best pairs are put in the order that
// the plan gave them (the pending animal's encounters and pictures, then the stored
// order), stated here so that the reference does not rest on a plan.
const char* kFormerBestIdsForId =
    "SELECT fe.ID, max(t.score) AS maxOfscore FROM temp t JOIN image pi ON pi.image = t.imgPname"
    " JOIN encounter pe ON pe.encounter_no = pi.encounter_no JOIN image fi ON fi.image = t.imgFname"
    " JOIN encounter fe ON fe.encounter_no = fi.encounter_no WHERE pe.ID = ? GROUP BY fe.ID"
    " ORDER BY maxOfscore DESC, fe.ID";
const char* kFormerBestPair =
    "SELECT t.pname, t.fname FROM temp t JOIN image pi ON pi.image = t.imgPname"
    " JOIN encounter pe ON pe.encounter_no = pi.encounter_no JOIN image fi ON fi.image = t.imgFname"
    " JOIN encounter fe ON fe.encounter_no = fi.encounter_no WHERE pe.ID = ? AND fe.ID = ? AND t.score = ?"
    " ORDER BY pe.encounter_no, pi.image_no, t.rowid";
const char* kFormerBestIdsForPname =
    "SELECT l.ID, max(t.score) AS maxOfscore FROM temp t JOIN SYSTEM_ImageLinks l ON l.cell = t.fname"
    " WHERE t.pname = ? GROUP BY l.ID ORDER BY maxOfscore DESC, l.ID";

// IDs compare without regard to letter case, so one animal may carry its ID in two
// spellings (on different encounters); which of them a ranking shows when both reach
// the best score was never stated (it followed the plan), so only there the spelling
// may differ.
void expect_same_ranking(FixtureDb& fx, const std::vector<IdScore>& got, const std::vector<QVariantList>& want,
                         const QString& of) {
    ASSERT_EQ(got.size(), want.size()) << of.toStdString();
    for (size_t k = 0; k < got.size(); ++k) {
        const QString want_id = want[k][0].toString();
        const bool spelt_one_way =
            fx.scalar("SELECT count(DISTINCT ID COLLATE BINARY) FROM encounter WHERE ID = ?", {want_id}).toInt() == 1;
        if (spelt_one_way)
            EXPECT_EQ(got[k].id.toStdString(), want_id.toStdString()) << of.toStdString() << " rank " << k + 1;
        else
            EXPECT_EQ(got[k].id.compare(want_id, Qt::CaseInsensitive), 0) << of.toStdString() << " rank " << k + 1;
        EXPECT_EQ(got[k].maxOfscore, want[k][1].toDouble()) << of.toStdString() << " rank " << k + 1;
    }
}

// Two pending animals over two encounters each (one ID in two letter cases), library
// animals with several pictures, picture names in changing letter case, and scores
// drawn from ten values so that ties abound within an animal, between animals and
// between the pairs of one best score. Some rows carry pnames in another letter case,
// of another form or none, so that a picture's rows fall under many pnames.
TEST(ReviewQueryPlans, CandidatesAndBestPairsAreThoseOfThePlainJoins) {
    FixtureDb fx(true);
    fx.exec("INSERT INTO encounter (encounter_no, ID) VALUES (1, 'Pa'), (2, 'PA'), (3, 'Pb'), (4, 'Pb'),"
            " (5, 'La'), (6, 'Lb'), (7, 'La'), (8, 'Lc'), (9, '7d'), (10, 'Le')");
    std::vector<QString> pictures;
    for (int e = 1; e <= 10; ++e)
        for (int p = 0; p < 3; ++p) {
            const QString image = QStringLiteral("I%1_%2").arg(e).arg(p);
            fx.exec("INSERT INTO image (image, encounter_no) VALUES (?, ?)", {image, e});
            pictures.push_back(image);
        }
    std::mt19937 bits(11);
    for (int row = 0; row < 600; ++row) {
        const QString p = pictures[bits() % 12];  // a picture of Pa or Pb
        QString f = pictures[bits() % pictures.size()];
        if (bits() % 4 == 0) f = f.toLower();
        const float score = float(bits() % 10) / 8.0f;
        QString pname = p + QStringLiteral("_HD.") + QChar('a' + int(bits() % 3));
        switch (bits() % 8) {
        case 0: pname = pname.toLower(); break;
        case 1: pname = QStringLiteral("DELIT"); break;
        case 2: pname = p + QStringLiteral("_HD.ab"); break;
        default: break;
        }
        fx.add_temp(bits() % 3 ? p : p.toLower(), f, pname, f + QStringLiteral("_HD"), score);
        if (row % 50 == 0) fx.exec("UPDATE temp SET pname = NULL WHERE rowid = last_insert_rowid()");
    }
    use_former_indexes(fx, kFormerPictureIndex);
    std::map<QString, std::vector<QVariantList>> ranked, pairs;  // pairs by pending and candidate ID, lower case
    const QStringList pending{"Pa", "pb"};
    for (const QString& id : pending) {
        ranked[id] = fx.rows(kFormerBestIdsForId, {id});
        for (const QVariantList& candidate : ranked[id])
            pairs[(id + u' ' + candidate[0].toString()).toLower()] =
                fx.rows(kFormerBestPair, {id, candidate[0], candidate[1]});
    }
    reopen(fx);

    ProjectQueries q(fx.db());
    q.prepare_queries({false, true, true});
    for (const QString& id : pending) {
        const std::vector<IdScore> got = q.best_ids_for_id(id);
        expect_same_ranking(fx, got, ranked[id], id);
        ASSERT_GT(got.size(), 3u);
        for (const IdScore& candidate : got) {
            const std::vector<TempPair> got_pairs = q.best_pair(id, candidate.id, Single(candidate.maxOfscore));
            const std::vector<QVariantList>& want_pairs = pairs[(id + u' ' + candidate.id).toLower()];
            ASSERT_EQ(got_pairs.size(), want_pairs.size()) << id.toStdString() << " with " << candidate.id.toStdString();
            for (size_t r = 0; r < got_pairs.size(); ++r) {
                EXPECT_EQ(got_pairs[r].pname.toStdString(), want_pairs[r][0].toString().toStdString());
                EXPECT_EQ(got_pairs[r].fname.toStdString(), want_pairs[r][1].toString().toStdString());
            }
        }
    }
}

// Rows of a few extracts (pnames) and of others beside them: rows whose imgPname is
// the picture that the pname's cell was cut from (with and without a side mark,
// either in another letter case), rows where it is not (another picture, none, a
// letter of two characters, names shorter than the cut), pnames in other letter
// cases, the marked "DELIT" rows and rows without a pname.
void fill_extract_rows(FixtureDb& fx) {
    for (int a = 1; a <= 4; ++a)
        for (int p = 1; p <= 2; ++p) {
            const QString image = QStringLiteral("LIB%1%2").arg(a).arg(p);
            fx.add_cell(image + QStringLiteral("_HD"), image, QStringLiteral("L%1").arg(a), "Head", "M", "L");
        }
    struct Row {
        const char* img_pname;  // nullptr: none
        const char* pname;      // nullptr: none
    };
    const Row rows[] = {
        {"PIC1", "PIC1_HD.c"},     {"pic1", "PIC1_HD.c"},      {"PIC1", "pic1_hd.C"},       {"OTHER", "PIC1_HD.c"},
        {nullptr, "PIC1_HD.c"},    {"PIC1_", "PIC1_HD.c"},     {"PIC1", "PIC1_HD.s"},       {"PIC1", "PIC1_FL.c"},
        {"PIC2", "PIC2.RWx_HD.s"}, {"pic2", "PIC2.RWx_HD.s"},  {"PIC2.R", "PIC2.RWx_HD.s"}, {"PIC2", "PIC2.rwx_HD.s"},
        {"PIC3", "PIC3_HD.cc"},    {"PIC3_", "PIC3_HD.cc"},    {"", "x"},                   {"x", "x"},
        {"", "ab.c"},              {"ab", "ab.c"},             {"", "DELIT"},               {"other", "delit"},
        {nullptr, "DELIT"},        {"PIC1", nullptr},          {"PIC9", "PIC9_HD.c"},
    };
    std::mt19937 bits(5);
    for (int copy = 0; copy < 3; ++copy)
        for (const Row& r : rows) {
            const QString library = QStringLiteral("LIB%1%2").arg(1 + bits() % 4).arg(1 + bits() % 2);
            const QString fname = bits() % 8 ? library + QStringLiteral("_HD") : QStringLiteral("NOCELL");
            fx.exec("INSERT INTO temp (imgPname, imgFname, pname, fname, score) VALUES (?, ?, ?, ?, ?)",
                    {r.img_pname ? QVariant(QString::fromUtf8(r.img_pname)) : QVariant(),
                     library, r.pname ? QVariant(QString::fromUtf8(r.pname)) : QVariant(), fname,
                     double(float(bits() % 10) / 8.0f)});
        }
}

std::vector<QVariantList> temp_rows(FixtureDb& fx) {
    return fx.rows("SELECT rowid, imgPname, pname FROM temp ORDER BY rowid");
}

// The review reads and deletes an extract's rows in two parts, which together hold
// exactly the rows of the plain "pname = ?" over an index on pname; the marked rows
// go the same way.
TEST(ReviewQueryPlans, ExtractRowsAreThoseOfThePlainPnameQueries) {
    FixtureDb former(true), now(true);
    fill_extract_rows(former);
    fill_extract_rows(now);
    use_former_indexes(former, kFormerPictureIndex);
    ProjectQueries q(now.db());
    q.prepare_queries({false, false, true});

    const QStringList extracts{"pic1_HD.C", "PIC2.RWx_HD.s", "PIC3_HD.cc", "x", "ab.c", "PIC1_HD.s"};
    for (const QString& pname : extracts)
        expect_same_ranking(now, q.best_ids_for_pname(pname), former.rows(kFormerBestIdsForPname, {pname}), pname);
    ASSERT_EQ(temp_rows(now), temp_rows(former));
    for (const QString& pname : extracts) {
        former.exec("DELETE FROM temp WHERE pname = ?", {pname});
        q.delete_temp_pname(pname);
        EXPECT_EQ(temp_rows(now), temp_rows(former)) << pname.toStdString();
    }
    former.exec("DELETE FROM temp WHERE pname = 'DELIT'");
    q.delete_marked_temp();
    EXPECT_EQ(temp_rows(now), temp_rows(former));
    EXPECT_EQ(now.scalar("SELECT count(*) FROM temp WHERE pname IS NULL OR pname IN ('PIC1_FL.c', 'PIC9_HD.c')"),
              now.scalar("SELECT count(*) FROM temp"));
}

// The two parts of an extract's delete stand or fall together: when the second one
// fails, the first is undone.
TEST(ReviewQueryPlans, AFailedPartOfAnExtractsDeleteLeavesAllItsRows) {
    FixtureDb fx(true);
    fill_extract_rows(fx);
    ProjectQueries q(fx.db());
    q.prepare_queries({false, false, true});
    fx.exec("CREATE TRIGGER stray_kept BEFORE DELETE ON temp WHEN old.imgPname = 'OTHER'"
            " BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const std::vector<QVariantList> before = temp_rows(fx);
    EXPECT_THROW(q.delete_temp_pname("PIC1_HD.c"), DatabaseError);
    EXPECT_EQ(temp_rows(fx), before);
}

}  // namespace
}  // namespace tavrin
