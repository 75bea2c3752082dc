#pragma once
// The extraction window "Tavrin V1.10": a thin form over WorkbenchSession. Every
// control carries its name as objectName; every event goes to the session, and after
// each the form shows what the session holds.
#include <QDialog>
#include <QMap>
#include <functional>
#include <vector>
#include "form3d_layout.h"
#include "workbench/core/workbench_session.h"

class QLabel;
class QLineEdit;

namespace tavrin::workbench {

class PictureBox;
class MarkerControl;

class Form3D : public QDialog {
public:
    // `screen`: the screen's size in pixels, which places the parts (form3d_layout).
    Form3D(WorkbenchSession& session, QSize screen, QWidget* parent = nullptr);

    // Shows what the session holds; also closes the form once OK or Scrap ended it.
    void sync();
    WorkbenchSession& session() { return s_; }
    QWidget* control(const QString& name) const { return widgets_.value(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape must not close the window: only its close box, OK and Scrap end it.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    template <class W>
    W* add(const QString& name, QWidget* parent, QRect at);
    void forward(const std::function<void()>& event);
    void drop_marker(MarkerControl* m, QPoint top_left);
    void place_row();

    WorkbenchSession& s_;
    QMap<QString, QWidget*> widgets_;
    PictureBox* crop_ = nullptr;
    PictureBox* picture_ = nullptr;
    PictureBox* mask_ = nullptr;
    PictureBox* cell_ = nullptr;
    QWidget* labels_ = nullptr;
    std::vector<QWidget*> row_;  // the button row, left to right
    double preview_scale_ = 1;
    bool syncing_ = false;
};

// Shows the extraction window modally for one picture and returns when it closes.
// Closing it without OK or Scrap ends the program through the UI port.
void run_extraction_window(WorkbenchSession& session, UiPort& ui, const ImageRecord& record, RecordWriter writer,
                           QSize screen, QWidget* parent = nullptr);

}  // namespace tavrin::workbench
