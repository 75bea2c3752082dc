/*
 * Builds the main window from the control table, keeps every control in a hash by name, and
 * answers the MainControls calls by looking names up there. The constructor runs create, style,
 * connect and load in that order. Controls are made hidden and parented by table order, then given
 * fonts, colours, ranges and defaults, then wired to the mode options panel and to the context's
 * callbacks. Finally, load lays the controls out for the screen, sets the first shared state and
 * folder boxes, and starts the 200 ms title fade.
 */
#include "form_main.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>
#include <stdexcept>
#include "fitted_caption.h"
#include "picture_box.h"
#include "progress_bar.h"
#include "title_fade.h"

namespace tavrin {

namespace {

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

QFont program_font(double points, bool bold) {
    QFont f;
    f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed", "Liberation Sans Narrow", "Sans Serif"});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// All three text roles are set so that labels, buttons and edit boxes each take the colour from
// one call.
void set_foreground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, colour);
    w->setPalette(pal);
}

int whole(double v) { return int(std::nearbyint(v)); }

const char* const kCreditLine =
    "tavrin\nphoto-identification of patterned animals\n\nclick to begin";

}  // namespace

// ctx_ is declared before panel_, so it is built first and panel_ gets a live reference to the
// shared state. The panel's callback checks open_database_and_aspects on each call, so it does
// nothing when that callback is unset.
FormMain::FormMain(FormMainContext context, QWidget* parent)
    : QWidget(parent),
      ctx_(std::move(context)),
      panel_(*this, ctx_.state, [this] {
          if (ctx_.open_database_and_aspects) ctx_.open_database_and_aspects();
      }) {
    setObjectName("FormMain");
    setWindowTitle(kMainWindowCaption);
    setFont(program_font(9.75, true));
    setAutoFillBackground(true);
    // The order matters: each later step finds controls by name, and control() throws for one not
    // yet made.
    create_controls();
    style_controls();
    connect_handlers();
    load();
}

FormMain::~FormMain() = default;

void FormMain::create_controls() {
    for (const ControlSpec& spec : main_window_controls()) {
        // The table lists each container before its contents, so this lookup finds it. A name not
        // yet made would give a null parent, and the control would become a window of its own.
        QWidget* parent = spec.container.isEmpty() ? static_cast<QWidget*>(this) : controls_.value(spec.container);
        QWidget* w = nullptr;
        switch (spec.kind) {
        case ControlKind::Label:
        case ControlKind::DataControl: w = new FittedLabel(spec.caption, parent); break;
        case ControlKind::TextBox: w = new QLineEdit(spec.caption, parent); break;
        case ControlKind::Button: w = new FittedButton(spec.caption, parent); break;
        case ControlKind::PictureButton: w = new QToolButton(parent); break;
        case ControlKind::Option: w = new FittedRadioButton(spec.caption, parent); break;
        case ControlKind::CheckBox: w = new FittedCheckBox(spec.caption, parent); break;
        case ControlKind::DropDown: w = new QComboBox(parent); break;
        case ControlKind::HScroll: w = new QScrollBar(Qt::Horizontal, parent); break;
        case ControlKind::VScroll: w = new QScrollBar(Qt::Vertical, parent); break;
        case ControlKind::PictureBox: w = new PictureBox(parent); break;
        }
        w->setObjectName(spec.name);
        const Place& p = spec.place;
        w->setGeometry(whole(p.left), whole(p.top), whole(p.width), whole(p.height));
        // Everything starts hidden. The end of the fade and the mode code reveal controls by name.
        w->setVisible(false);
        controls_.insert(spec.name, w);
    }
    // Buttons lie above the labels that share their place (cmdStart and cmdMoreLibPics
    // under lblWhichExtract), so a click on a button reaches it.
    for (const ControlSpec& spec : main_window_controls()) {
        // Buttons are raised in table order, so of two overlapping buttons the later one ends on
        // top.
        if (spec.kind == ControlKind::Button || spec.kind == ControlKind::PictureButton) controls_.value(spec.name)->raise();
    }
    // Visible from the start: the credit line and the database control. The progress
    // fill belongs to its frame and shows whenever the frame does.
    for (const char* n : {"lblTitle", "Data1", "ProgressBar2"}) controls_.value(n)->setVisible(true);
}

void FormMain::style_controls() {
    const QFont small = program_font(8.25, false);
    for (const ControlSpec& spec : main_window_controls()) {
        QWidget* w = controls_.value(spec.name);
        // Fonts are set by kind, so scroll bars and picture boxes keep the window's 9.75-point
        // bold font.
        switch (spec.kind) {
        case ControlKind::Option:
        case ControlKind::CheckBox:
        case ControlKind::Button:
        case ControlKind::PictureButton:
        case ControlKind::Label:
        case ControlKind::TextBox:
        case ControlKind::DropDown:
        case ControlKind::DataControl: w->setFont(small); break;
        default: break;
        }
    }
    const QColor blue(0, 0, 255);
    for (const char* n : {"lblDatabase", "lblFoldersPath", "lblNewpics", "lblPm", "optInField", "optBatchExtract",
                          "optBatchCompare", "optVcheck", "optTest", "chkPreviousTest", "chkMultiCore", "chkStan",
                          "chkCrop", "chkComb"}) {
        set_foreground(control(n), blue);
    }
    // This comes after the per-kind loop, so these two labels keep the larger bold font.
    for (const char* n : {"lblWhichExtract", "lblProgress"}) {
        control(n)->setFont(program_font(9.75, true));
        set_foreground(control(n), blue);
    }
    {
        auto* db = control_as<QLineEdit>("txtDatabase");
        QPalette pal = db->palette();
        pal.setColor(QPalette::Text, Qt::red);
        pal.setColor(QPalette::Base, QColor(192, 192, 192));
        db->setPalette(pal);
    }
    for (const char* n : {"txtFoldersPath", "txtNewpics"}) control_as<QLineEdit>(n)->setFrame(false);

    // The defaults are set before load because load reads them: with chkComb checked,
    // cmdSetupChoice starts as "stop checks".
    control_as<QRadioButton>("optBatchExtract")->setChecked(true);
    for (const char* n : {"chkStan", "chkCrop", "chkComb"}) control_as<QCheckBox>(n)->setChecked(true);

    auto* title = control_as<QLabel>("lblTitle");
    QFont tf;
    tf.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
    tf.setPointSize(24);
    tf.setBold(true);
    tf.setItalic(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click on the credit line skips the fade too

    auto* data1 = control_as<QLabel>("Data1");
    data1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    data1->setAlignment(Qt::AlignCenter);

    control_as<PictureBox>("picExtract")->set_background(Qt::white);
    control_as<PictureBox>("ProgressBar2")->set_background(QColor(0, 0, 128));
    control_as<PictureBox>("ProgressBar2")->setFrameStyle(QFrame::NoFrame);
    for (int i = 1; i <= 8; ++i) control_as<PictureBox>(QStringLiteral("picLibImage(%1)").arg(i))->setFrameStyle(QFrame::NoFrame);

    auto* limit = control_as<QScrollBar>("hscLimitSpots");
    limit->setRange(0, 200);
    limit->setValue(100);
    auto* filter = control_as<QScrollBar>("hscFilter");
    filter->setRange(0, 12);
    filter->setValue(4);
    auto* depth = control_as<QScrollBar>("hscAvgDepth");  // runs from 100 down to 1
    depth->setRange(1, 100);
    // The inverted look and controls put the value 100 at the left end. Dragging right lowers it,
    // and keys and wheel are inverted to match.
    depth->setInvertedAppearance(true);
    depth->setInvertedControls(true);
    depth->setValue(100);
    for (const char* n : {"vscPendList", "vscAnimList"}) {
        auto* s = control_as<QScrollBar>(n);
        s->setMinimum(1);
        s->setValue(1);
    }
    control_as<QToolButton>("cmdMoveOn")->setArrowType(Qt::RightArrow);
    control_as<QToolButton>("cmdMoveBack")->setArrowType(Qt::LeftArrow);
    QFont bold = small;
    bold.setBold(true);
    control("cmdContinue")->setFont(bold);
}

void FormMain::connect_handlers() {
    // The callback is checked at each click, so an unset Start handler makes the click do nothing.
    connect(control_as<QPushButton>("cmdStart"), &QPushButton::clicked, this, [this] {
        if (ctx_.start_click) ctx_.start_click();
    });
    connect(control_as<QPushButton>("cmdBrowse"), &QPushButton::clicked, this, [this] { cmdBrowse_click(); });
    for (RunMode m : {RunMode::RealTimeIdent, RunMode::BatchExtract, RunMode::BatchCompare, RunMode::VisualConfirm,
                      RunMode::Test}) {
        // clicked fires only on a user's click, not on setChecked, so code that sets an option
        // does not re-enter the panel. Each lambda captures its own mode by value.
        connect(control_as<QRadioButton>(mode_option_name(m)), &QRadioButton::clicked, this,
                [this, m] { panel_.option_clicked(m); });
    }
    connect(control_as<QCheckBox>("chkComb"), &QCheckBox::clicked, this, [this] { panel_.chkComb_click(); });
    connect(control_as<QCheckBox>("chkStan"), &QCheckBox::clicked, this, [this] { panel_.chkStan_click(); });
    connect(control_as<QCheckBox>("chkMultiCore"), &QCheckBox::clicked, this, [this] { panel_.chkMultiCore_click(); });
    connect(control_as<QComboBox>("cmbAspect"), &QComboBox::activated, this, [this] { panel_.cmbAspect_click(); });
    // Unlike the click and activated signals, textChanged also fires when code sets the text.
    connect(control_as<QLineEdit>("txtNumPend"), &QLineEdit::textChanged, this, [this] { panel_.txtNumPend_change(); });
    for (const char* n : {"txtDatabase", "txtFoldersPath", "txtNewpics", "lblWhichExtract"}) control(n)->installEventFilter(this);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] { timer_tick(); });
}

void FormMain::load() {
    control_as<QLabel>("lblTitle")->setText(kCreditLine);

    // The context's size wins when given. Otherwise the primary screen is used, or 1024 by 768
    // when there is no screen. Shared state keeps the size converted to twips.
    QSize screen = ctx_.screen_pixels.value_or(QSize());
    if (!ctx_.screen_pixels) {
        const QScreen* s = QGuiApplication::primaryScreen();
        screen = s ? s->geometry().size() : QSize(1024, 768);
    }
    const ScreenTwips twips = screen_twips(screen.width(), screen.height());
    ctx_.state.screen_width = twips.width;
    ctx_.state.screen_height = twips.height;

    // The design places, adjusted by apply_load_layout for the screen, are then set on the
    // controls they name.
    Places places = design_places();
    apply_load_layout(places, twips);
    apply_layout(places);
    // Empty until a run moves it: a bar that shows before anything ran says nothing ran.
    set_progress(*this, 0);

    ctx_.state.distance_map.fill(100.0f);
    ctx_.state.pending_flip = 1;
    set_caption("cmdSetupChoice", is_checked("chkComb") ? "stop checks" : "next extract");

    // With the callback and a folders file, the folders go into shared state and into the three
    // boxes. Otherwise the boxes stay empty and the browse dialog gets a database filter.
    std::optional<Folders> folders = ctx_.read_folders_file ? ctx_.read_folders_file() : std::nullopt;
    if (folders) {
        ctx_.state.folders = *folders;
        set_caption("txtFoldersPath", folders->data_folder);
        set_caption("txtDatabase", folders->database_path);
        set_caption("txtNewpics", folders->newpics_folder);
    } else {
        file_dialog_filter_ = "Project database (*.db)";
    }

    ctx_.state.merge_count = 0;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, to_qcolor(kWindowGrey));
    setPalette(pal);
    set_text_colour("lblTitle", kTitleBlue);
    fade_level_ = 0;
    timer_.start();
}

void FormMain::apply_layout(const Places& places) {
    for (const auto& [name, p] : places) {
        // Names with no control are skipped, because value() gives null for a missing key;
        // control(), by contrast, throws.
        if (QWidget* w = controls_.value(name)) w->setGeometry(whole(p.left), whole(p.top), whole(p.width), whole(p.height));
    }
}

void FormMain::timer_tick() {
    // Each tick advances the fade one step from fade_level_ and recolours the title. The timer
    // stops only when fade_tick reports the end.
    const FadeTick t = fade_tick(fade_level_);
    fade_level_ = t.next_level;
    set_text_colour("lblTitle", t.colour);
    if (t.ended) {
        timer_.stop();
        show_controls({"lblFoldersPath", "txtFoldersPath", "lblNewpics", "txtNewpics", "lblDatabase", "txtDatabase", "cmdBrowse",
              "optInField", "optBatchExtract", "optBatchCompare", "optVcheck", "optTest", "chkPreviousTest",
              "cmdStart"});
    }
}

void FormMain::mousePressEvent(QMouseEvent* event) {
    // Only presses that reach the window itself land here. lblTitle lets mouse events through, so
    // a click on the credit line counts. skip_fade sets the level to 1, and the next tick decides
    // what follows.
    skip_fade();
    QWidget::mousePressEvent(event);
}

bool FormMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const QString name = watched->objectName();
        // Leaving the database box derives the folder boxes; leaving either folder box opens the
        // database.
        if (name == "txtDatabase") {
            txtDatabase_lost_focus();
        } else if (name == "txtFoldersPath" || name == "txtNewpics") {
            if (ctx_.open_database_and_aspects) ctx_.open_database_and_aspects();
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched->objectName() == "lblWhichExtract") {
        set_visible("txtNumPend", false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FormMain::cmdBrowse_click() {
    QString chosen;
    // When the context supplies a chooser, it replaces the file dialog, so tests can answer it
    // without a window.
    if (ctx_.choose_database_file) {
        chosen = ctx_.choose_database_file(file_dialog_filter_);
    } else {
        chosen = QFileDialog::getOpenFileName(this, "Open", QString(), file_dialog_filter_);
    }
    if (chosen.isEmpty()) return;  // cancelled: the boxes keep what they had
    // Backslashes become slashes, so a\b.db is stored as a/b.db. The folders are then derived from
    // the box's text rather than from the raw choice.
    set_caption("txtDatabase", QDir::fromNativeSeparators(chosen));
    set_folder_boxes_from_database(caption("txtDatabase"));
    // After every successful choice, the current directory is reset to the program's folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

void FormMain::txtDatabase_lost_focus() {
    const QString path = caption("txtDatabase");
    if (path.isEmpty()) return;  // nothing to derive the folders from
    set_folder_boxes_from_database(path);
}

void FormMain::set_folder_boxes_from_database(const QString& database_path) {
    const std::optional<DerivedFolders> derived = ctx_.derive_folders ? ctx_.derive_folders(database_path) : std::nullopt;
    if (derived) {
        set_caption("txtFoldersPath", derived->data_folder);
        set_caption("txtNewpics", derived->newpics_folder);
    }
    // When nothing is derived, both boxes keep their text, but the folder labels, the boxes and
    // Start are shown either way.
    show_controls({"lblFoldersPath", "txtFoldersPath", "lblNewpics", "txtNewpics", "cmdStart"});
}

// ---- MainControls ----

QWidget* FormMain::control(const QString& name) const {
    QWidget* w = controls_.value(name);
    // An unknown or misspelt name throws std::invalid_argument naming it, instead of handing back
    // null.
    if (!w) throw std::invalid_argument("the main window has no control named " + name.toStdString());
    return w;
}

void FormMain::set_visible(const QString& name, bool visible) { control(name)->setVisible(visible); }

// isHidden reports the control's own flag. A control marked shown therefore counts as visible even
// while its container or the window is hidden.
bool FormMain::is_visible(const QString& name) const { return !control(name)->isHidden(); }

void FormMain::set_enabled(const QString& name, bool enabled) { control(name)->setEnabled(enabled); }

QString FormMain::caption(const QString& name) const {
    QWidget* w = control(name);
    // Label, button, edit box and combo box are tried in turn; a control of none of these kinds
    // gives an empty string.
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return {};
}

void FormMain::set_caption(const QString& name, const QString& text) {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
}

bool FormMain::is_checked(const QString& name) const {
    auto* b = qobject_cast<QAbstractButton*>(control(name));
    return b && b->isChecked();
}

void FormMain::set_checked(const QString& name, bool checked) {
    if (auto* b = qobject_cast<QAbstractButton*>(control(name))) b->setChecked(checked);
}

void FormMain::set_text_colour(const QString& name, Rgb colour) {
    // The title's colour is remembered so that title_colour() can report the fade's current step.
    if (name == "lblTitle") title_colour_ = colour;
    set_foreground(control(name), to_qcolor(colour));
}

void FormMain::set_font_size(const QString& name, double points) {
    QWidget* w = control(name);
    QFont f = w->font();
    // For the fitted controls this is the size fitting starts from, so the caption may be drawn
    // smaller.
    f.setPointSizeF(points);
    w->setFont(f);
}

QStringList FormMain::items(const QString& name) const {
    QStringList out;
    // Controls other than combo boxes give an empty list, and the three item setters below do
    // nothing to them.
    if (auto* c = qobject_cast<QComboBox*>(control(name))) {
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i));
    }
    return out;
}

void FormMain::clear_items(const QString& name) {
    if (auto* c = qobject_cast<QComboBox*>(control(name))) c->clear();
}

void FormMain::add_item(const QString& name, const QString& item) {
    if (auto* c = qobject_cast<QComboBox*>(control(name))) c->addItem(item);
}

void FormMain::select_item(const QString& name, int index) {
    if (auto* c = qobject_cast<QComboBox*>(control(name))) c->setCurrentIndex(index);
}

QString FormMain::selected_item(const QString& name) const {
    auto* c = qobject_cast<QComboBox*>(control(name));
    return c ? c->currentText() : QString();
}

}  // namespace tavrin
