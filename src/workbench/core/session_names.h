#pragma once
// Names of the extraction window's control arrays, shared by the session's files.
#include <QString>
#include "workbench_session.h"

namespace tavrin::workbench::names {

inline QString label_row(int i) { return control_array_name("SPlabels.Label1", i); }
inline QString pin(int i) { return control_array_name("UserControl11", i); }
inline QString midline(int i) { return control_array_name("MidLine", i); }
inline QString top(int i) { return control_array_name("TopEdge", i); }
inline QString bottom(int i) { return control_array_name("BottomEdge", i); }

// The index of a control array's member from its name, or -1.
inline int array_index(const QString& control, const char* name) {
    const QString prefix = QLatin1String(name) + QLatin1Char('(');
    if (!control.startsWith(prefix) || !control.endsWith(QLatin1Char(')'))) return -1;
    bool ok = false;
    const int i = control.mid(prefix.size(), control.size() - prefix.size() - 1).toInt(&ok);
    return ok ? i : -1;
}

}  // namespace tavrin::workbench::names
