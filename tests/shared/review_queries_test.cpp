#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <random>
#include "shared/database/project_queries.h"
#include "shared/database/query_texts.h"
#include "support/fixture_db.h"

// The review's queries on table temp: which index each one reads through, and that
// they rank and pick exactly as the plain joins over the former index did.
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

TEST(ReviewQueryPlans, EachReviewQueryReadsTempThroughItsIndexAndScansNoTable) {
    FixtureDb fx;
    struct Case {
        const char* query;
        bool combine;
        const char* temp_step;
    };
    for (const Case& c : {
             Case{"q_best_ids_for_id", true, "SEARCH t USING COVERING INDEX temp_by_picture_pair (imgPname=?)"},
             Case{"q_best_pair", true, "SEARCH t USING INDEX temp_by_picture_pair (imgPname=? AND imgFname=? AND score=?)"},
             Case{"q_delete_temp_for_id", true, "SEARCH temp USING INDEX temp_by_picture_pair (imgPname=?)"},
             Case{"q_delete_marked_temp", true, "SEARCH temp USING INDEX temp_by_pname (pname=?)"},
             Case{"q_best_ids_for_pname", false, "SEARCH t USING INDEX temp_by_pname (pname=?)"},
             Case{"q_delete_temp_pname", false, "SEARCH temp USING INDEX temp_by_pname (pname=?)"},
         }) {
        const QStringList steps = plan(fx, start_query(c.query, c.combine));
        EXPECT_TRUE(steps.contains(QString::fromUtf8(c.temp_step))) << c.query << ": " << steps.join(" | ").toStdString();
        for (const QString& s : steps)  // "m": the best score of each library picture, made on the way
            EXPECT_TRUE(!s.startsWith("SCAN") || s == "SCAN m") << c.query << ": " << s.toStdString();
    }
}

// A database made before the index on the picture pair gains it when opened, and
// loses the index on imgPname alone that it replaces.
TEST(ReviewQueryPlans, AnOlderDatabaseGetsThePicturePairIndexWhenOpened) {
    FixtureDb fx;
    fx.exec("DROP INDEX temp_by_picture_pair");
    fx.exec("CREATE INDEX temp_by_imgpname ON temp(imgPname)");
    fx.db().close();
    ASSERT_EQ(fx.db().open(fx.path()), QString());
    const QString indexes = "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master"
                            " WHERE type = 'index' AND tbl_name = 'temp' ORDER BY name)";
    EXPECT_EQ(fx.scalar(indexes).toString(), "temp_by_picture_pair temp_by_pname");
}

// The former texts of the two candidate queries, read through the former index on
// imgPname alone: the reference for what the review shows.
const char* kFormerBestIdsForId =
    "SELECT fe.ID, max(t.score) AS maxOfscore FROM temp t JOIN image pi ON pi.image = t.imgPname"
    " JOIN encounter pe ON pe.encounter_no = pi.encounter_no JOIN image fi ON fi.image = t.imgFname"
    " JOIN encounter fe ON fe.encounter_no = fi.encounter_no WHERE pe.ID = ? GROUP BY fe.ID"
    " ORDER BY maxOfscore DESC, fe.ID";
const char* kFormerBestPair =
    "SELECT t.pname, t.fname FROM temp t JOIN image pi ON pi.image = t.imgPname"
    " JOIN encounter pe ON pe.encounter_no = pi.encounter_no JOIN image fi ON fi.image = t.imgFname"
    " JOIN encounter fe ON fe.encounter_no = fi.encounter_no WHERE pe.ID = ? AND fe.ID = ? AND t.score = ?";

// Two pending animals over two encounters each (one ID in two letter cases), library
// animals with several pictures, picture names in changing letter case, and scores
// drawn from ten values so that ties abound within an animal, between animals and
// between the pairs of one best score.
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
        fx.add_temp(bits() % 3 ? p : p.toLower(), f, p + QStringLiteral("_HD.") + QChar('a' + int(bits() % 3)),
                    f + QStringLiteral("_HD"), score);
    }
    fx.exec("DROP INDEX temp_by_picture_pair");
    fx.exec("CREATE INDEX temp_by_imgpname ON temp(imgPname)");
    std::map<QString, std::vector<QVariantList>> ranked, pairs;
    const QStringList pending{"Pa", "pb"};
    for (const QString& id : pending) {
        ranked[id] = fx.rows(kFormerBestIdsForId, {id});
        for (const QVariantList& candidate : ranked[id])
            pairs[id + candidate[0].toString()] = fx.rows(kFormerBestPair, {id, candidate[0], candidate[1]});
    }
    fx.exec("DROP INDEX temp_by_imgpname");
    fx.exec("CREATE INDEX temp_by_picture_pair ON temp(imgPname, imgFname, score)");

    ProjectQueries q(fx.db());
    q.prepare_queries({false, true, true});
    for (const QString& id : pending) {
        const std::vector<IdScore> got = q.best_ids_for_id(id);
        ASSERT_EQ(got.size(), ranked[id].size()) << id.toStdString();
        ASSERT_GT(got.size(), 3u);
        for (size_t k = 0; k < got.size(); ++k) {
            const QVariantList& want = ranked[id][k];
            EXPECT_EQ(got[k].id.toStdString(), want[0].toString().toStdString()) << id.toStdString() << " rank " << k + 1;
            EXPECT_EQ(got[k].maxOfscore, want[1].toDouble());
            const std::vector<TempPair> got_pairs = q.best_pair(id, got[k].id, Single(got[k].maxOfscore));
            const std::vector<QVariantList>& want_pairs = pairs[id + got[k].id];
            ASSERT_EQ(got_pairs.size(), want_pairs.size()) << id.toStdString() << " with " << got[k].id.toStdString();
            for (size_t r = 0; r < got_pairs.size(); ++r) {
                EXPECT_EQ(got_pairs[r].pname.toStdString(), want_pairs[r][0].toString().toStdString());
                EXPECT_EQ(got_pairs[r].fname.toStdString(), want_pairs[r][1].toString().toStdString());
            }
        }
    }
}

}  // namespace
}  // namespace tavrin
