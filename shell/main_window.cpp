#include "shell/main_window.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "engine/output/record_ends.h"
#include "engine/run/generation_run.h"
#include "fields/errors.h"
#include "shell/about_box.h"
#include "shell/application_shell.h"
#include "shell/client_area.h"
#include "shell/edit_box.h"
#include "shell/fonts.h"
#include "shell/menu_commands.h"
#include "shell/pictures.h"
#include "shell/run_progress_panel.h"
#include "shell/save_dialog.h"
#include "shell/window_placement.h"

namespace {

// "out.txt: No space left on device; it holds the first 10 whole records": the file that a failed
// run left, the system's words for why, and the records that it holds.
std::string KeptRecordsLine(const TOutputFile& output, int systemError) {
    std::string line = output.Name();
    if (systemError != 0)
        line += std::string(": ") + std::strerror(systemError);
    return line + WholeRecordsText(output.WholeRecords(), output.FirstWholeRecord());
}

const QString kWindowTitle =
    QStringLiteral("QUILEM: a random generator") + QString(117, u' ') + QStringLiteral("ver 1.1");
constexpr QPoint kDesignedPosition{427, 391};
constexpr int kStatusBarHeight = 33;
constexpr int kDesignedClientHeight = 539; // the client area below the menu bar, status bar included

QLabel* NewLabel(const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    label->setFont(DesignFont(kSansFamily, pixelSize));
    return label;
}

TEditBox* NewEdit(const QString& text) {
    auto* edit = new TEditBox(text);
    edit->setFont(DesignFont(kSansFamily, 16));
    // Any text of any length: nothing filters what is typed; the rules judge it on leaving.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

void MakeBlack(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

// A label that keeps its width and wraps its text into further lines; a font wider than the
// design's is made smaller first, so that the text keeps its designed lines.
void MakeWrapping(QLabel* label, int width) {
    FitToWidth(*label, width);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
}

} // namespace

TForm1::TForm1(TApplicationShell& shell, TOutputFile& output, TRandomSource& source, QWidget* parent)
    : QMainWindow(parent), shell_(shell), output_(output), source_(source), host_(*this) {
    setWindowTitle(kWindowTitle);

    scrollArea_ = new QScrollArea;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setBackgroundRole(QPalette::Button);
    client_ = new TClientArea;
    // The window's own font; every control has one of its own.
    client_->setFont(DesignFont(kSansFamily, 10));
    scrollArea_->setWidget(client_);
    setCentralWidget(scrollArea_);

    CreateMenu();
    CreateControls();
    CreateStatusBar();

    // The components go by their names, for whoever looks at the window from outside.
    const std::pair<QObject*, const char*> names[] = {
        {Button1, "Button1"}, {Edit1, "Edit1"},   {Label1, "Label1"},         {Label2, "Label2"},
        {Label3, "Label3"},   {Label4, "Label4"}, {Label5, "Label5"},         {Label6, "Label6"},
        {Edit_a, "Edit_a"},   {Edit_c, "Edit_c"}, {Edit_g, "Edit_g"},         {Edit_t, "Edit_t"},
        {File1, "File1"},     {Save1, "Save1"},   {Exit1, "Exit1"},           {Help1, "Help1"},
        {Help2, "Help2"},     {Info1, "Info1"},   {Image2, "Image2"},         {Label7, "Label7"},
        {Label8, "Label8"},   {Label9, "Label9"}, {Label10, "Label10"},       {Edit2, "Edit2"},
        {rna, "rna"},         {Bevel1, "Bevel1"}, {StatusBar1, "StatusBar1"}, {MainMenu1, "MainMenu1"}};
    for (const auto& [component, name] : names)
        component->setObjectName(QLatin1String(name));

    QWidget::setTabOrder(Button1, Edit1);
    QWidget::setTabOrder(Edit1, Edit_a);
    QWidget::setTabOrder(Edit_a, Edit_c);
    QWidget::setTabOrder(Edit_c, Edit_g);
    QWidget::setTabOrder(Edit_g, Edit_t);
    QWidget::setTabOrder(Edit_t, Edit2);
    QWidget::setTabOrder(Edit2, rna);
    // The first control in tab order has the focus when the window is first activated.
    Button1->setFocus(Qt::OtherFocusReason);

    resize(DesignedSize());
    move(kDesignedPosition);
    FitIntoScreen(*this, EstimatedFrame());

    progressTimer_.setInterval(kProgressInterval);
    connect(&progressTimer_, &QTimer::timeout, this, &TForm1::ShowProgress);

    FormCreate();
}

TForm1::~TForm1() {
    // No handler runs while the window is taken apart.
    for (TEditBox* edit : {Edit1, Edit_a, Edit_c, Edit_g, Edit_t, Edit2})
        disconnect(edit, nullptr, this, nullptr);
}

void TForm1::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setNativeMenuBar(false);
    File1 = MainMenu1->addMenu(QStringLiteral("&File") + QString(15, u' '));
    Save1 = File1->addAction(MenuItemPicture(kSavePictureResource), QStringLiteral("&Save"));
    Exit1 = File1->addAction(MenuItemPicture(kExitPictureResource), QStringLiteral("&Exit"));
    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help2 = Help1->addAction(MenuItemPicture(kHelpPictureResource), QStringLiteral("&Help"));
    Info1 = Help1->addAction(MenuItemPicture(kInfoPictureResource), QStringLiteral("&Info"));
    for (QAction* item : {Save1, Exit1, Help2, Info1})
        item->setIconVisibleInMenu(true);
    // The keys that desktop users try first; the menus show them beside the items.
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    connect(Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(Help2, &QAction::triggered, this, &TForm1::Help2Click);
    connect(Info1, &QAction::triggered, this, &TForm1::Info1Click);
    // The save-file dialog belongs with the menu item that shows it.
    ApriFileScrittura = new TSaveDialog(this);
    ApriFileScrittura->setObjectName(QStringLiteral("ApriFileScrittura"));
}

void TForm1::CreateControls() {
    Bevel1 = new QFrame;
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setLineWidth(1);
    // Everything below the heading and the maker's address keeps its distance from the bottom
    // edge, so that in a taller window the fields stay in their frame and beside their labels,
    // and the length field above the count field.
    client_->Place(Bevel1, QRect(16, 168, 297, 313), akBottom);

    Label1 = new QLabel(QStringLiteral("QUILEM random sequence generator"));
    Label1->setFont(DesignFont(kHeadingFamily, 24));
    client_->PlaceSized(Label1, QPoint(198, 8), akTop);
    Label2 = NewLabel(QStringLiteral("Desired length of random sequence"), 15);
    client_->PlaceSized(Label2, QPoint(360, 350), akBottom);
    Label3 = NewLabel(QStringLiteral("Desired percent of 'a' nucleotide"), 15);
    client_->PlaceSized(Label3, QPoint(31, 190), akBottom);
    Label4 = NewLabel(QStringLiteral("Desired percent of 'c' nucleotide"), 15);
    client_->PlaceSized(Label4, QPoint(31, 263), akBottom);
    Label5 = NewLabel(QStringLiteral("Desired percent of 'g' nucleotide"), 15);
    client_->PlaceSized(Label5, QPoint(31, 335), akBottom);
    Label6 = NewLabel(QStringLiteral("Desired percent of 't' nucleotide"), 15);
    client_->PlaceSized(Label6, QPoint(31, 406), akBottom);

    Image2 = new QLabel;
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(LogoPicture(QSize(79, 78)));
    client_->Place(Image2, QRect(398, 61, 79, 78), akTop);

    Label7 = NewLabel(QStringLiteral("Institute of Example Sciences"), 15);
    MakeBlack(Label7);
    MakeWrapping(Label7, 260);
    client_->Place(Label7, QRect(QPoint(489, 65), Label7->size()), akTop);
    Label8 = NewLabel(QStringLiteral("Sequence Laboratory, Sampleton"), 15);
    MakeBlack(Label8);
    MakeWrapping(Label8, 234);
    client_->Place(Label8, QRect(QPoint(489, 84), Label8->size()), akTop);
    Label9 = NewLabel(QStringLiteral("Utopia"), 15);
    client_->PlaceSized(Label9, QPoint(489, 105), akTop);
    Label10 = NewLabel(QStringLiteral("Desired number of sequences in the output file"), 13);
    client_->PlaceSized(Label10, QPoint(360, 416), akBottom);

    Button1 = new QPushButton(QStringLiteral("Start"));
    Button1->setFont(DesignFont(kSansFamily, 19));
    // Enter presses the button that has the focus, as Space does; it is no default button.
    Button1->setAutoDefault(true);
    client_->Place(Button1, QRect(684, 400, 105, 82), akBottom);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    Edit1 = NewEdit(QStringLiteral("100"));
    client_->Place(Edit1, QRect(360, 375, 95, 28), akBottom);
    Edit_a = NewEdit(QStringLiteral("25"));
    client_->Place(Edit_a, QRect(31, 214, 59, 28), akBottom);
    Edit_c = NewEdit(QStringLiteral("25"));
    client_->Place(Edit_c, QRect(31, 285, 59, 28), akBottom);
    Edit_g = NewEdit(QStringLiteral("25"));
    client_->Place(Edit_g, QRect(31, 357, 59, 28), akBottom);
    Edit_t = NewEdit(QStringLiteral("25"));
    client_->Place(Edit_t, QRect(31, 429, 59, 28), akBottom);
    Edit2 = NewEdit(QStringLiteral("1"));
    client_->Place(Edit2, QRect(360, 448, 89, 28), akBottom);

    rna = new QCheckBox(QStringLiteral("U (RNA) instead of T (DNA)"));
    rna->setFont(DesignFont(kSansFamily, 13));
    FitToWidth(*rna, 193);
    client_->Place(rna, QRect(112, 432, 193, 25), akBottom);

    for (TEditBox* edit : {Edit_a, Edit_c, Edit_g, Edit_t})
        connect(edit, &TEditBox::Left, this, &TForm1::EditChange);
    connect(Edit1, &TEditBox::Left, this, &TForm1::Edit1Exit);
    connect(Edit2, &TEditBox::Left, this, &TForm1::Edit2Exit);
    for (QWidget* control : std::initializer_list<QWidget*>{Button1, Edit1, Edit_a, Edit_c, Edit_g, Edit_t, Edit2, rna})
        control->installEventFilter(this);
}

void TForm1::CreateStatusBar() {
    StatusBar1 = new QStatusBar;
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->setSizeGripEnabled(true);
    // One panel; being the last, it spans the whole bar.
    statusPanel_ = new QLabel;
    statusPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusPanel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusBar1->addPermanentWidget(statusPanel_, 1);
    // Beside the text: a run's progress while it writes, and the seed that repeats it after it.
    progressPanel_ = new TRunProgressPanel;
    progressPanel_->hide();
    StatusBar1->addPermanentWidget(progressPanel_);
    seedLabel_ = new QLabel;
    seedLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Selected with the mouse and copied with Ctrl+C, or copied whole, as the number that --seed
    // takes, from its menu. The keys go to the control that has the focus, so a click gives it
    // the focus, as a click on another control does (Tab passes it by).
    seedLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    seedLabel_->setFocusPolicy(Qt::ClickFocus);
    copySeed_ = new QAction(QStringLiteral("Copy seed"), seedLabel_);
    connect(copySeed_, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(QString::number(shownSeed_)); });
    seedLabel_->addAction(copySeed_);
    seedLabel_->setContextMenuPolicy(Qt::ActionsContextMenu);
    seedLabel_->hide();
    // A press on it that leaves a field with a wrong entry is cancelled like one on any control.
    seedLabel_->installEventFilter(this);
    StatusBar1->addPermanentWidget(seedLabel_);
    setStatusBar(StatusBar1);
}

QMargins TForm1::EstimatedFrame() const {
    return QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
}

QSize TForm1::DesignedSize() const {
    return QSize(TClientArea::kDesignWidth, MainMenu1->sizeHint().height() + kDesignedClientHeight);
}

TEditBox* TForm1::FieldEdit(TParamField field) const {
    switch (field) {
    case pfPercentA:
        return Edit_a;
    case pfPercentC:
        return Edit_c;
    case pfPercentG:
        return Edit_g;
    case pfPercentT:
        return Edit_t;
    case pfLength:
        return Edit1;
    case pfCount:
        break;
    }
    return Edit2;
}

QString TForm1::StatusText() const {
    return statusPanel_->text();
}

void TForm1::SetStatus(const QString& text) {
    statusPanel_->setText(text);
}

QString TForm1::OutputFileName() const {
    return ApriFileScrittura->FileName();
}

std::string TForm1::FieldText(TParamField field) const {
    return FieldEdit(field)->text().toStdString();
}

void TForm1::SetFieldText(TParamField field, const std::string& text) {
    FieldEdit(field)->setText(QString::fromStdString(text));
}

bool TForm1::RnaChecked() const {
    return rna->isChecked();
}

std::string TForm1::ChosenFileName() const {
    return OutputFileName().toStdString();
}

void TForm1::ShowPlainMessage(const std::string& text) {
    shell_.PlainMessage(QString::fromStdString(text));
}

void TForm1::ShowInformationBox(const std::string& text) {
    shell_.InformationBox(QString::fromStdString(text));
}

void TForm1::ShowStatus(const std::string& text) {
    SetStatus(QString::fromStdString(text));
}

void TForm1::ServiceWindowEvents() {
    shell_.ServiceEvents();
}

void TForm1::SetAboutBox(TAboutBox& box) {
    aboutBox_ = &box;
}

void TForm1::FormCreate() {
    shell_.Handle([this] {
        SetStatus(QString::fromLatin1(kReadyStatus));
        source_.SeedFromClock();
    });
}

void TForm1::Button1Click() {
    // During a run the button is Stop: the run ends after the record it is writing. No second
    // run starts inside the first.
    if (runGoingOn_) {
        host_.RequestStop();
        return;
    }
    shell_.Handle([this] { RunFromWindow(); });
}

void TForm1::RunFromWindow() {
    runGoingOn_ = true;
    // The state at Start is the seed with which the command line writes the same bytes.
    runSeed_ = source_.State();
    host_.BeginRun();
    try {
        RunGeneration(host_, output_, source_);
    } catch (const ERunAbandoned&) {
        // The program is ending: the file keeps its whole records, and nobody is left to read
        // a box about it.
        AfterFailedRun();
        return;
    } catch (const EInOutError& failure) {
        // A failed write: the box keeps the code's line, and a second one says which file, why,
        // and what it holds once its whole records are all that is left.
        const bool writing = output_.IsOpen() && failure.SystemError != 0;
        AfterFailedRun();
        if (!writing)
            throw;
        throw EInOutError(failure, KeptRecordsLine(output_, failure.SystemError));
    } catch (...) {
        AfterFailedRun();
        throw;
    }
    runGoingOn_ = false;
    BindNextOutput();
    RunAtRest();
}

void TForm1::AfterFailedRun() noexcept {
    runGoingOn_ = false;
    // The records that are whole reach the file now, not at the program's end. Should that fail
    // too, the run's own failure is the one to report.
    try {
        output_.ReleaseWholeRecords();
    } catch (...) {
    }
    // The file is released by now, so binding the next one cannot fail.
    try {
        BindNextOutput();
    } catch (...) {
    }
    SetStatus(QString::fromLatin1(kReadyStatus));
    RunAtRest();
}

void TForm1::RunWriting() {
    if (!runGoingOn_)
        return;
    Button1->setText(QStringLiteral("Stop"));
    seedLabel_->hide();
    runBegan_ = std::chrono::steady_clock::now();
    progressTimer_.start();
}

void TForm1::RunAtRest() {
    progressTimer_.stop();
    progressPanel_->hide();
    Button1->setText(QStringLiteral("Start"));
    if (host_.LastProgress()) {
        shownSeed_ = runSeed_;
        seedLabel_->setText(QStringLiteral("seed %1").arg(shownSeed_));
        seedLabel_->show();
    }
}

void TForm1::ShowProgress() {
    if (const std::optional<TRunProgress>& progress = host_.LastProgress())
        progressPanel_->Show(*progress, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - runBegan_));
}

void TForm1::EditChange(Qt::FocusReason reason) {
    shell_.Handle([this, reason] {
        QWidget* next = QApplication::focusWidget();
        bool corrected = false;
        for (TEditBox* edit : {Edit_a, Edit_c, Edit_g, Edit_t})
            corrected = ApplyRule(*edit, CheckPercentText) || corrected;
        if (corrected)
            AfterCorrection(reason, next);
    });
}

void TForm1::Edit1Exit(Qt::FocusReason reason) {
    shell_.Handle([this, reason] {
        QWidget* next = QApplication::focusWidget();
        if (ApplyRule(*Edit1, CheckLengthText))
            AfterCorrection(reason, next);
    });
}

void TForm1::Edit2Exit(Qt::FocusReason reason) {
    shell_.Handle([this, reason] {
        QWidget* next = QApplication::focusWidget();
        if (ApplyRule(*Edit2, CheckCountText))
            AfterCorrection(reason, next);
    });
}

// The run that is writing keeps its file to its end, whatever is chosen meanwhile (the very
// same file included): binding now would release that file under the run. The choice is for
// the next run, and is bound as soon as this one has ended; nothing chosen during the run
// leaves the next one without a file.
void TForm1::Save1Click() {
    shell_.Handle([this] {
        if (!runGoingOn_) {
            output_.Bind(SaveCommand(*ApriFileScrittura, shell_));
        } else if (std::optional<std::string> name = SaveDuringRun(*ApriFileScrittura, shell_, output_.Name())) {
            nextOutput_ = std::move(name);
        }
    });
}

void TForm1::BindNextOutput() {
    if (std::optional<std::string> name = std::exchange(nextOutput_, std::nullopt))
        output_.Bind(*name);
}

void TForm1::Exit1Click() {
    shell_.Handle([this] { ExitCommand(*this, shell_); });
}

void TForm1::Info1Click() {
    shell_.Handle([this] {
        if (aboutBox_ != nullptr)
            aboutBox_->ShowOnce();
    });
}

void TForm1::Help2Click() {
    shell_.Handle([this] { HelpCommand(shell_); });
}

// The message comes first; the field takes its replacement once the user has dismissed it.
bool TForm1::ApplyRule(TEditBox& edit, TRule rule) {
    const std::optional<TFieldCorrection> correction = rule(edit.text().toStdString());
    if (!correction)
        return false;
    shell_.PlainMessage(QString::fromStdString(correction->Message));
    edit.setText(QString::fromStdString(correction->Replacement));
    return true;
}

void TForm1::AfterCorrection(Qt::FocusReason reason, QWidget* pressed) {
    // The message box took the focus from the field that Tab or Shift+Tab had just selected
    // whole, and it comes back without its selection: what the user types next would be added
    // to the old text instead of replacing it.
    if (auto* edit = qobject_cast<QLineEdit*>(pressed);
        edit != nullptr && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        edit->selectAll();
    if (reason != Qt::MouseFocusReason)
        return;
    // The press that moved the focus reaches its control right after this handler; nothing else
    // runs in between, so the next turn of the event loop may forget it.
    pressToCancel_ = pressed;
    QTimer::singleShot(0, this, &TForm1::ForgetPressToCancel);
}

void TForm1::ForgetPressToCancel() {
    pressToCancel_ = nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && pressToCancel_ != nullptr && watched == pressToCancel_) {
        pressToCancel_ = nullptr;
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closing the window, by any means, asks for the end of the program, and a run that is going
// on stops after the record it is writing (or inside it, when that takes long), so that the
// program ends within a second.
void TForm1::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (runGoingOn_)
        host_.RequestEnd();
    shell_.Handle([this] { shell_.RequestEnd(); });
}

// The desktop draws the frame once the window is shown, and it may be larger than estimated.
void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !fittedToFrame_) {
        fittedToFrame_ = true;
        FitIntoScreen(*this, EstimatedFrame());
    }
    QMainWindow::changeEvent(event);
}
