/*
 * Builds the hand-over that opens the extraction window for the current image record, and the
 * writer that OK uses to store that record's fields. The writer holds the queries and the record
 * by reference, so both must outlive the window; it writes to the database first and copies the
 * fields into the record only after the write did not throw.
 */
#include "extraction_entry.h"

#include "form3d.h"

namespace tavrin::workbench {

RecordWriter project_record_writer(ProjectQueries& queries, ImageRecord& record) {
    return [&queries, &record](const ExtractFields& f) -> QString {
        try {
            queries.write_extract_fields(record.cell_no, f);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        // Reached only when the write did not throw, so the record in memory never holds fields
        // the database refused.
        record.tagged = f.tagged;
        record.off_square = f.off_square;
        record.scale = f.scale;
        record.side = f.side;
        record.facing = f.facing;
        record.pcb = f.pcb;
        return {};
    };
}

std::function<void()> extraction_window_entry(WorkbenchSession& session, UiPort& ui, ProjectQueries& queries,
                                              std::function<ImageRecord*()> current_record,
                                              std::function<QSize()> screen, std::function<QWidget*()> parent) {
    return [&session, &ui, &queries, current_record, screen, parent] {
        ImageRecord* record = current_record ? current_record() : nullptr;
        if (!record) {
            ui.message(QStringLiteral("There is no picture to extract."), MsgButtons::Ok, MsgIcon::Exclamation);
            ui.end_program();
        }
        // Without a screen source the window is laid out for 1024 by 768; without a parent source
        // it has no parent.
        run_extraction_window(session, ui, *record, project_record_writer(queries, *record),
                              screen ? screen() : QSize(1024, 768), parent ? parent() : nullptr);
    };
}

}  // namespace tavrin::workbench
