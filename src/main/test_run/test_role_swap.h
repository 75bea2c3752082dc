#pragma once
// The swap of picture roles for a test run, undone on every way out of it.
//
// Starting the swap parks the real pending cells ("P" becomes "T") and makes the
// library cells of the test subjects pending ("L" becomes "P" for IDs that do not
// begin with a digit 1 to 9), in one transaction. restore() undoes both, also in one
// transaction; when the run leaves early (a comparison throws, or ends the program)
// the destructor restores instead, so the database never keeps the test roles. A
// restore that fails there is reported through the UI port, since it cannot throw.
#include "shared/database/project_database.h"
#include "shared/database/project_queries.h"
#include "shared/ui_port.h"

namespace tavrin {

class TestRoleSwap {
public:
    // Throws DatabaseError with nothing changed when the swap fails.
    TestRoleSwap(ProjectDatabase& db, ProjectQueries& queries, UiPort& ui);
    ~TestRoleSwap();
    TestRoleSwap(const TestRoleSwap&) = delete;
    TestRoleSwap& operator=(const TestRoleSwap&) = delete;

    // "P" back to "L" for the test subjects, then "T" back to "P". Throws
    // DatabaseError (the roles stay swapped, and the destructor tries once more).
    void restore();
    bool restored() const { return restored_; }

private:
    ProjectDatabase& db_;
    ProjectQueries& queries_;
    UiPort& ui_;
    bool restored_ = false;
};

// What the operator is told when the roles could not be put back.
QString role_restore_failure_message(const QString& reason);

}  // namespace tavrin
