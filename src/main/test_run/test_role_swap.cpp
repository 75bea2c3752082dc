/*
 * Swaps picture roles for a test run and puts them back. restore() is the normal way back, and the
 * destructor is the fallback when the run leaves early.
 */
#include "test_role_swap.h"

namespace tavrin {

TestRoleSwap::TestRoleSwap(ProjectDatabase& db, ProjectQueries& queries, UiPort& ui)
    : db_(db), queries_(queries), ui_(ui) {
    ProjectDatabase::Transaction tx(db_);
    // Parking must come first. Run after library_to_pending, it would also turn the new test
    // subjects' "P" into "T".
    queries_.park_pending();
    queries_.library_to_pending();
    tx.commit();
}

void TestRoleSwap::restore() {
    if (restored_) return;
    ProjectDatabase::Transaction tx(db_);
    // The test subjects go back to "L" while the real pending cells are still "T", so this step
    // cannot catch those cells.
    queries_.pending_to_library();
    queries_.unpark_pending();
    tx.commit();
    // This is set only after the commit, so a failed restore leaves it false and the destructor
    // tries again.
    restored_ = true;
}

TestRoleSwap::~TestRoleSwap() {
    if (restored_) return;
    QString reason;
    try {
        restore();
        return;
    } catch (const DatabaseError& e) {
        reason = e.message();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral("unknown error");
    }
    try {
        ui_.message(role_restore_failure_message(reason), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        // Nothing more can be done while leaving; the message above is best effort.
    }
}

QString role_restore_failure_message(const QString& reason) {
    return QStringLiteral(
               "The test run could not give the pictures back their roles:\n\n%1\n\n"
               "In the project database the real pending cells are still marked \"T\" and the test subjects \"P\". "
               "Before any other run, set AutoMatch \"P\" back to \"L\" for the IDs that do not begin with a digit "
               "1 to 9, and then \"T\" back to \"P\".")
        .arg(reason);
}

}  // namespace tavrin
