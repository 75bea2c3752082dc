#pragma once
// The extraction window as the program's hand-over: a callable without arguments
// (the type of ModeHandovers::extraction_window) that shows the window for the
// extraction loop's current image record, writes the OK fields through the project
// queries, and leaves the outcome in SharedState::extract.
#include <QSize>
#include <QWidget>
#include <functional>
#include "shared/database/project_queries.h"
#include "workbench/core/workbench_session.h"

namespace tavrin::workbench {

// The record writer of OK: the fields of the current image record, written through
// SYSTEM_ImageLinks and kept in `record`; a database failure comes back as the message.
RecordWriter project_record_writer(ProjectQueries& queries, ImageRecord& record);

// current_record: the extraction loop's current row (none past the end); screen: the
// screen size in pixels; parent: the main window. The session must outlive the entry.
std::function<void()> extraction_window_entry(WorkbenchSession& session, UiPort& ui, ProjectQueries& queries,
                                              std::function<ImageRecord*()> current_record,
                                              std::function<QSize()> screen, std::function<QWidget*()> parent);

}  // namespace tavrin::workbench
