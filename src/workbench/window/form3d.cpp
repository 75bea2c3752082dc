/*
 * Builds the extraction window's widgets and keeps them in step with a WorkbenchSession. Each
 * control goes into widgets_ under the name the session uses for it. Every operator event passes
 * through forward(), which calls the session and then sync(). sync() copies the session's control
 * states and images back onto the widgets, and syncing_ stops the signals those updates raise from
 * reaching the session again. run_extraction_window loads the session for one record, shows the
 * form modally and ends the program if the form closed without the session ending.
 */
#include "form3d.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include "form3d_layout.h"
#include "panel_drag.h"
#include "picture_box.h"

namespace tavrin::workbench {
namespace {
// Offset from a marker control's top-left corner to its marker point: marker_corner subtracts it
// and drop_marker adds it back, so the two undo each other up to rounding.
const double kQuarter = kMarkerSize / 4.0;

QPoint marker_corner(QPointF point) {
    return QPoint(int(std::lrint(point.x() - kQuarter)), int(std::lrint(point.y() - kQuarter)));
}
// QColor::name() gives #rrggbb, so the alpha byte of c has no effect on the style.
QString bg(QRgb c) { return QStringLiteral("background-color: %1;").arg(QColor::fromRgb(c).name()); }

// A plain face the system has, a little larger than the window's text.
QFont prompt_font() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSize(12);
    return f;
}
}  // namespace

// Creates a W under parent, names it and records it in widgets_ so sync() can find it by name;
// QMap::insert makes a later control with the same name replace the earlier entry.
template <class W>
W* Form3D::add(const QString& name, QWidget* parent, QRect at) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(at);
    widgets_.insert(name, w);
    return w;
}

Form3D::Form3D(WorkbenchSession& session, QSize screen, QWidget* parent) : QDialog(parent), s_(session) {
    setObjectName(QStringLiteral("Form3D"));
    setWindowTitle(QStringLiteral("Tavrin V1.10"));
    setModal(true);
    const Form3DLayout layout = form3d_layout(screen, form3d_row_widths());
    // The session's box was sized for this screen when the picture was loaded.
    const QSize box = s_.box_size().isEmpty() ? layout.box : s_.box_size();
    const int top = layout.photo_top;
    // Width left beside the photo for the preview column. It is held at zero when the box is as
    // wide as the window, which gives a half-scale preview rather than a negative size.
    const int column = std::max(0, layout.window.width() - box.width() - 2 * kGap);
    // With kPreviewSide 257, a column of 200 gives about 0.78, one of 300 gives 1.0 and one of 100
    // is raised to 0.5.
    preview_scale_ = std::clamp(double(column) / kPreviewSide, 0.5, 1.0);
    const int preview_side = int(kPreviewSide * preview_scale_);
    // The window grows past the layout's size when the session's box is larger than the layout's,
    // so the photo and the preview column still fit side by side.
    resize(std::max(layout.window.width(), box.width() + 2 * kGap + preview_side),
           std::max(layout.window.height(), top + box.height() + kPromptHeight + 4));

    // Photo boxes.
    crop_ = new PictureBox(QStringLiteral("PicBoxCrop"), this);
    // The crop box, Picture1 and the mask box share one rectangle; the visibility set by sync()
    // and the raise() calls at the end decide which one shows.
    crop_->setGeometry(0, top, box.width(), box.height());
    widgets_.insert(crop_->objectName(), crop_);
    crop_->on_press = [this](Button b, double x, double y) { forward([&] { s_.crop_mouse_down(b, x, y); }); };
    auto* label1 = add<QLabel>(QStringLiteral("Label1"), crop_, QRect(0, 0, 425, 17));
    label1->setStyleSheet(QStringLiteral("background-color: white;"));
    // A press on Label1 is caught in eventFilter and sent to the session as label1_click.
    label1->installEventFilter(this);
    // Created only so that these names exist in widgets_; whether they show is left to sync().
    for (const char* hidden : {"PicBoxOriginal", "PicEraseStore"}) add<QWidget>(hidden, this, QRect(0, 0, 1, 1))->hide();

    picture_ = new PictureBox(QStringLiteral("Picture1"), this);
    picture_->setGeometry(0, top, box.width(), box.height());
    widgets_.insert(picture_->objectName(), picture_);
    picture_->on_press = [this](Button b, double x, double y) { forward([&] { s_.picture_mouse_down(b, x, y); }); };
    picture_->on_move = [this](std::optional<Button> b, double x, double y) {
        // Moves with no button held are dropped here, so the session sees only drags on the
        // marking box.
        if (b) forward([&] { s_.picture_mouse_move(b, x, y); });
    };
    picture_->on_release = [this](Button b, double x, double y) { forward([&] { s_.picture_mouse_up(b, x, y); }); };

    mask_ = new PictureBox(QStringLiteral("PicDiscrim"), this);
    mask_->setGeometry(0, top, box.width(), box.height());
    widgets_.insert(mask_->objectName(), mask_);
    mask_->on_press = [this](Button b, double x, double y) { forward([&] { s_.mask_mouse_down(b, x, y); }); };
    // Unlike Picture1, the mask box forwards moves with no button held as well, as an empty
    // optional.
    mask_->on_move = [this](std::optional<Button> b, double x, double y) { forward([&] { s_.mask_mouse_move(b, x, y); }); };

    // The extract preview in its own column beside the photo, never over it.
    cell_ = new PictureBox(QStringLiteral("PictureCell"), this);
    // The preview starts one gap to the right of the photo box, at the photo's top.
    cell_->setGeometry(box.width() + kGap, top, preview_side, preview_side);
    cell_->set_scale(preview_scale_);
    widgets_.insert(cell_->objectName(), cell_);

    // The label list and the two panels inside the marking box.
    labels_ = add<QFrame>(QStringLiteral("SPlabels"), picture_,
                          QRect(QPoint(int(kLabelListAt.x()), int(kLabelListAt.y())), QSize(121, 185)));
    labels_->setStyleSheet(QStringLiteral("background-color: white;"));
    // Dragged onto another place of the photo, the list takes the unplaced pins along.
    new PanelDrag(labels_, [this](QPoint top_left) {
        forward([&] { s_.drop_on_picture(QStringLiteral("SPlabels"), top_left.x(), top_left.y()); });
    });
    for (int i = 0; i < kPins; ++i) {
        auto* row = new QLabel(labels_);
        row->setObjectName(control_array_name("Label1", i));
        row->setGeometry(8, 24 * i, 113, 17);
        row->setFrameShape(QFrame::Box);
        // Stored under a key with the SPlabels. prefix, which sync() checks to give these rows
        // their fill colour and which keeps them apart from the Label1 over the crop box.
        widgets_.insert(control_array_name("SPlabels.Label1", i), row);
    }
    auto* paint_panel = add<QFrame>(QStringLiteral("PicPaintContainer"), picture_, QRect(8, 8, 130, 50));
    paint_panel->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
    // No drop callback: the panel moves, but the session is not told.
    new PanelDrag(paint_panel);
    const char* paint_options[] = {"OptPaint(0)", "OptPaint(1)"};
    for (int k = 0; k < 2; ++k) add<QRadioButton>(paint_options[k], paint_panel, QRect(4, 4 + 22 * k, 120, 20));
    auto* sample_panel = add<QFrame>(QStringLiteral("PicSampleContainer"), picture_, QRect(8, 64, 220, 190));
    sample_panel->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
    new PanelDrag(sample_panel);
    for (int k = 1; k <= 3; ++k) {
        add<QRadioButton>(control_array_name("OptSample", k), sample_panel, QRect(4, 4 + 24 * (k - 1), 150, 20));
        add<QLabel>(control_array_name("PicSampled", k), sample_panel, QRect(158, 4 + 24 * (k - 1), 18, 18));
    }
    for (int k = 1; k <= 2; ++k) {
        auto* sb = add<QScrollBar>(QStringLiteral("VScroll%1").arg(k), sample_panel, QRect(180 + 18 * (k - 1), 4, 16, 110));
        sb->setOrientation(Qt::Vertical);
        sb->setRange(0, 30);
        sb->setInvertedAppearance(k == 1);  // VScroll1 runs from 30 at the top to 0
        const QString name = sb->objectName();
        // sync() calls setValue, which emits valueChanged; while syncing_ is set that change is
        // not sent back to the session.
        connect(sb, &QScrollBar::valueChanged, this, [this, name](int v) {
            if (!syncing_) forward([&] { s_.scroll_change(name, v); });
        });
    }
    auto* paint = add<QCheckBox>(QStringLiteral("ChkPaint"), sample_panel, QRect(4, 80, 80, 20));
    connect(paint, &QCheckBox::clicked, this, [this](bool on) { forward([&] { s_.paint_click(on); }); });
    add<QPushButton>(QStringLiteral("CmdRestart"), sample_panel, QRect(4, 110, 80, 26));
    add<QPushButton>(QStringLiteral("CmdSampleFinish"), sample_panel, QRect(90, 110, 80, 26));

    // The button row, left to right; place_row() gives the places.
    auto* angle = add<QLineEdit>(QStringLiteral("txtAngle"), this, QRect());
    // textEdited fires only on the operator's edits and not on setText, so sync() writing the
    // caption does not come back here.
    connect(angle, &QLineEdit::textEdited, this, [this](const QString& t) { forward([&] { s_.set_text("txtAngle", t); }); });
    // Entries with an empty action still get a control. Check boxes and option buttons are wired
    // by name below instead of through this action.
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"CmdRetrieve", [this] { s_.retrieve_click(); }},       {"CmdSample", [this] { s_.sample_click(); }},
        {"CmdInitFit", [this] { s_.init_fit_click(); }},        {"CmdFit", [this] { s_.fit_click(); }},
        {"cmdExtract", [this] { s_.extract_click(); }},         {"cmdOK", [this] { s_.ok_click(); }},
        {"chkTagged", {}},
        {"CmdToggleMask", [this] { s_.toggle_mask_click(); }},  {"CmdToggleControls", [this] { s_.toggle_controls_click(); }},
        {"CmdToggleModel", [this] { s_.toggle_model_click(); }}, {"OptionTop", {}},
        {"OptionBot", {}},                                       {"CmdUndo", [this] { s_.undo_click(); }},
        {"chkLockPitch", {}},                                    {"cmdScrap", [this] { s_.scrap_click(); }},
    };
    for (const auto& button : buttons) {
        const QString n = QString::fromLatin1(button.first);
        const std::function<void()>& action = button.second;
        // The name's prefix decides the kind of control: chk gives a check box, Option gives a
        // radio button and anything else a push button.
        if (n.startsWith("chk")) {
            auto* cb = add<QCheckBox>(n, this, QRect());
            // clicked is not emitted by setChecked, so sync() restoring the state does not call
            // set_checked.
            connect(cb, &QCheckBox::clicked, this, [this, n](bool on) { forward([&] { s_.set_checked(n, on); }); });
        } else if (n.startsWith("Option")) {
            // The filter is installed for the double clicks that eventFilter turns into
            // option_top_dblclick and option_bot_dblclick.
            add<QRadioButton>(n, this, QRect())->installEventFilter(this);
        } else {
            auto* b = add<QPushButton>(n, this, QRect());
            b->setAutoDefault(false);  // Return must not press a button the operator did not choose
            connect(b, &QPushButton::clicked, this, [this, action] { forward(action); });
        }
    }
    // These two buttons sit in the sample panel rather than in the row, so they are wired here by
    // looking them up in widgets_.
    connect(static_cast<QPushButton*>(widgets_["CmdRestart"]), &QPushButton::clicked, this,
            [this] { forward([this] { s_.restart_click(); }); });
    connect(static_cast<QPushButton*>(widgets_["CmdSampleFinish"]), &QPushButton::clicked, this,
            [this] { forward([this] { s_.sample_finish_click(); }); });
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it) {
        if (auto* rb = qobject_cast<QRadioButton*>(it.value())) {
            // With auto-exclusivity off, Qt unchecks no sibling; every option's checked state
            // comes only from the session through sync().
            rb->setAutoExclusive(false);
            const QString n = it.key();
            connect(rb, &QRadioButton::clicked, this, [this, n] { forward([&] { s_.select_option(n); }); });
        }
    }

    // row_ follows row_controls(), which is also the order that form3d_row_widths() measures, so
    // place_row() gives each widget its own width. A name missing from widgets_ gives a null
    // entry, which place_row() skips.
    for (const RowControl& rc : row_controls()) row_.push_back(widgets_.value(QString::fromLatin1(rc.name)));
    place_row();

    // The prompt spans the window's width just below the photo box; resizeEvent keeps its width in
    // step with the window.
    auto* prompt = add<QLabel>(QStringLiteral("LabInstruct"), this,
                               QRect(0, top + box.height(), width(), kPromptHeight));
    prompt->setStyleSheet(QStringLiteral("color: blue;"));
    prompt->setFont(prompt_font());
    prompt->setWordWrap(true);

    // Markers and pins over the marking box.
    auto make_marker = [&](const QString& name) {
        auto* m = new MarkerControl(name, picture_);
        widgets_.insert(name, m);
        // The drop goes through drop_marker, which decides between the label list and the photo.
        m->on_drop = [this](MarkerControl* mc, QPoint tl) { drop_marker(mc, tl); };
        return m;
    };
    for (int i = 0; i < kPins; ++i) {
        auto* pin = make_marker(control_array_name("UserControl11", i));
        pin->on_press = [this, i](MarkerControl*) { forward([&] { s_.pin_mouse_down(i); }); };
        pin->on_release = [this](MarkerControl*) { forward([&] { s_.pin_mouse_up(); }); };
    }
    for (int i = 0; i < kMidlineMarkers; ++i) make_marker(control_array_name("MidLine", i));
    for (int i = 0; i < EdgeMarkers::kMax; ++i) {
        make_marker(control_array_name("TopEdge", i));
        make_marker(control_array_name("BottomEdge", i));
    }
    // Raised last so the mask box and the preview lie above Picture1 and the markers that are its
    // children.
    mask_->raise();
    cell_->raise();
    // The first sync shows the state the session loaded before the form was built.
    sync();
}

void Form3D::place_row() {
    const std::vector<QRect> places = flow_row(form3d_row_widths(), width());
    for (size_t i = 0; i < row_.size() && i < places.size(); ++i)
        if (row_[i]) row_[i]->setGeometry(places[i]);
}

void Form3D::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The guard covers a resize that comes before row_ is filled in the constructor.
    if (!row_.empty()) place_row();
    if (QWidget* prompt = widgets_.value(QStringLiteral("LabInstruct"))) prompt->resize(width(), prompt->height());
}

void Form3D::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted here so that QDialog never sees it and does not reject the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form3D::forward(const std::function<void()>& event) {
    // Events that arrive while sync() is updating widgets are ignored, and a row entry with no
    // action causes neither a call nor a redraw.
    if (syncing_ || !event) return;
    event();
    sync();
}

void Form3D::drop_marker(MarkerControl* m, QPoint top_left) {
    // Turns the corner back into the marker point: a corner at (100, 50) gives (100 + kQuarter, 50
    // + kQuarter).
    const QPointF point(top_left.x() + kQuarter, top_left.y() + kQuarter);
    const QString name = m->objectName();
    // The test uses the control's centre, half its size in from the corner, and counts only while
    // the label list is shown.
    if (labels_->isVisible() && labels_->geometry().contains(top_left + QPoint(kMarkerSize / 2, kMarkerSize / 2)))
        forward([&] { s_.drop_on_labels(name); });
    else
        forward([&] { s_.drop_on_picture(name, point.x(), point.y()); });
}

bool Form3D::eventFilter(QObject* watched, QEvent* event) {
    const QString name = watched->objectName();
    // The press on Label1 is consumed, so the label itself never handles it.
    if (event->type() == QEvent::MouseButtonPress && name == QLatin1String("Label1")) {
        forward([this] { s_.label1_click(); });
        return true;
    }
    // Double clicks on the option buttons are reported but not consumed, so the buttons still get
    // them.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (name == QLatin1String("OptionTop")) forward([this] { s_.option_top_dblclick(); });
        if (name == QLatin1String("OptionBot")) forward([this] { s_.option_bot_dblclick(); });
    }
    return QDialog::eventFilter(watched, event);
}

void Form3D::sync() {
    // Set for the whole pass: every setter below can emit a signal, and forward() drops what those
    // signals send.
    syncing_ = true;
    for (const auto& [name, v] : s_.controls()) {
        QWidget* w = widgets_.value(name);
        if (!w) continue;
        w->setEnabled(v.enabled);
        // Markers are checked first; among the rest, check boxes, radio buttons and push buttons
        // all take the QAbstractButton branch.
        if (auto* m = dynamic_cast<MarkerControl*>(w)) {
            m->move(marker_corner(v.point));
            m->set_fill(v.fill);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setText(v.caption);
            // Only checkable buttons take the checked state; push buttons keep only the caption.
            if (b->isCheckable()) b->setChecked(v.checked);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Compared first because setText moves the cursor to the end, which would disturb an
            // edit in progress.
            if (e->text() != v.caption) e->setText(v.caption);
        } else if (auto* sb = qobject_cast<QScrollBar*>(w)) {
            sb->setValue(v.value);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (name.startsWith(QLatin1String("PicSampled")) || name.startsWith(QLatin1String("SPlabels.")))
                l->setStyleSheet(bg(v.fill ? v.fill : 0xFFFFFFFF));
            // The sample swatches show only their colour, never a caption.
            if (!name.startsWith(QLatin1String("PicSampled"))) l->setText(v.caption);
        }
        // Of all the controls, only the label list is moved to its session point here; markers
        // were moved above.
        if (name == QLatin1String("SPlabels")) w->move(v.point.toPoint());
        w->setVisible(v.visible);
    }
    crop_->set_image(s_.crop_box_image());
    picture_->set_image(s_.photo_image());
    mask_->set_image(s_.class_mask());
    cell_->set_image(s_.picture_cell());
    picture_->setCursor(s_.brush_cursor() ? Qt::CrossCursor : Qt::ArrowCursor);
    syncing_ = false;
    // accept() ends exec() in run_extraction_window. isVisible() keeps the constructor's own sync
    // from calling it before the window is shown.
    if (s_.closed() && isVisible()) accept();
}

void run_extraction_window(WorkbenchSession& session, UiPort& ui, const ImageRecord& record, RecordWriter writer,
                           QSize screen, QWidget* parent) {
    // Loaded before the form is built, because the constructor reads the session's box size and
    // syncs from it.
    session.load(record, form3d_box_size(screen), std::move(writer));
    {
        // The inner scope destroys the form before the session's state is checked below.
        Form3D form(session, screen, parent);
        form.setWindowState(Qt::WindowMaximized);
        // If loading already closed the session, no window is shown.
        if (!session.closed()) form.exec();
    }
    // Closed by its frame button: the picture keeps waiting and the program ends.
    if (!session.closed()) ui.end_program();
}

}  // namespace tavrin::workbench
