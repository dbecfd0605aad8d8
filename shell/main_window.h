#pragma once

// The program's one working window: six parameter fields, the RNA switch, Start, the status
// bar, the menu bar, the heading, the logo and the maker's address. It is the front end of a
// generation run (through TWindowRunHost, as its run view), applies the field rules when the user leaves a field
// for another control, and closing it only asks the shell to end the program.
//
// One run at a time: while a run writes, Start reads Stop, and pressing it, closing the window
// or File > Exit ends the run after the record being written; File > Save chooses the file of
// the next run. The status bar shows the run's progress, and after the run the seed with which
// the command line repeats it.
//
// The window owns its components, the save-file dialog among them; the shell, the output file,
// the random source and the About box are the program's.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "engine/output/output_file.h"
#include "engine/random/random_source.h"
#include "engine/run/param_field.h"
#include "fields/field_rules.h"
#include "shell/run_view.h"
#include "shell/window_run_host.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class TAboutBox;
class TApplicationShell;
class TClientArea;
class TEditBox;
class TRunProgressPanel;
class TSaveDialog;

class TForm1 : public QMainWindow, public TRunView {
    Q_OBJECT

public:
    TForm1(TApplicationShell& shell, TOutputFile& output, TRandomSource& source, QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in the order the window declares them.
    QPushButton* Button1;
    TEditBox* Edit1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    TEditBox* Edit_a;
    TEditBox* Edit_c;
    TEditBox* Edit_g;
    TEditBox* Edit_t;
    QStatusBar* StatusBar1;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Save1;
    QAction* Exit1;
    QMenu* Help1;
    QAction* Help2;
    QAction* Info1;
    TSaveDialog* ApriFileScrittura;
    QLabel* Image2;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    TEditBox* Edit2;
    QCheckBox* rna;
    QFrame* Bevel1;

    // Event handlers.
    void Button1Click();
    void EditChange(Qt::FocusReason reason);
    void FormCreate();
    void Save1Click();
    void Exit1Click();
    void Info1Click();
    void Help2Click();
    void Edit1Exit(Qt::FocusReason reason);
    void Edit2Exit(Qt::FocusReason reason);

    TEditBox* FieldEdit(TParamField field) const;
    QString StatusText() const;
    void SetStatus(const QString& text);
    // The name that the save-file dialog holds; empty while no file has been chosen.
    QString OutputFileName() const;
    // The program's About box, which Help > Info shows; it is made after the window.
    void SetAboutBox(TAboutBox& box);

    // The run's view, for its host.
    std::string FieldText(TParamField field) const override;
    void SetFieldText(TParamField field, const std::string& text) override;
    bool RnaChecked() const override;
    std::string ChosenFileName() const override;
    void ShowPlainMessage(const std::string& text) override;
    void ShowInformationBox(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    void ServiceWindowEvents() override;
    // The run has begun to compute: Start becomes Stop; nothing outside a run from Start.
    void RunWriting() override;
    // The run has ended, or is about to show its closing box: Start again, no progress, and
    // the seed of the run that wrote the file.
    void RunAtRest() override;

    // Whether Start has begun a run that has not returned yet.
    bool RunGoingOn() const { return runGoingOn_; }
    // How often the progress of a run is shown: a few times a second is as much as anyone reads.
    static constexpr std::chrono::milliseconds kProgressInterval{250};
    // 0 shows it at every chance the run gives: tests that look at each step.
    void SetProgressInterval(std::chrono::milliseconds interval) { progressTimer_.setInterval(interval); }
    TRunProgressPanel* ProgressPanel() const { return progressPanel_; }
    // "seed 123456789" after a run that wrote; selectable with the mouse, Ctrl+C copies the
    // selection, and its context menu holds CopySeed, which copies the number alone.
    QLabel* SeedLabel() const { return seedLabel_; }
    QAction* CopySeed() const { return copySeed_; }

    TApplicationShell& Shell() const { return shell_; }
    TWindowRunHost& Host() { return host_; }
    TClientArea* ClientArea() const { return client_; }
    QScrollArea* ScrollArea() const { return scrollArea_; }

    // The window's size for a client area of the designed 816 x 539 below the menu bar.
    QSize DesignedSize() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TRule = std::optional<TFieldCorrection> (*)(std::string_view);

    void CreateControls();
    void CreateMenu();
    void CreateStatusBar();
    void RunFromWindow();
    // After a run that failed or was abandoned: its whole records to the file, and at rest.
    void AfterFailedRun() noexcept;
    void ShowProgress();
    // Binds the file that File > Save chose while a run was writing, now that it has ended.
    void BindNextOutput();
    // The frame that the desktop is likely to draw, until it has drawn one.
    QMargins EstimatedFrame() const;
    bool ApplyRule(TEditBox& edit, TRule rule);
    // After a correction message: the field that Tab moved to gets its text selected again,
    // and a mouse press that moved the focus is cancelled. `pressed` is the control that the
    // focus was moving to when the exit handler began.
    void AfterCorrection(Qt::FocusReason reason, QWidget* pressed);
    void ForgetPressToCancel();

    TApplicationShell& shell_;
    TOutputFile& output_;
    TRandomSource& source_;
    TWindowRunHost host_;
    TClientArea* client_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    TRunProgressPanel* progressPanel_ = nullptr;
    QLabel* seedLabel_ = nullptr;
    QAction* copySeed_ = nullptr;
    QTimer progressTimer_;
    bool runGoingOn_ = false;
    // The name File > Save gave during the run, for the next run.
    std::optional<std::string> nextOutput_;
    std::uint32_t runSeed_ = 0;
    // The seed that the status bar shows, which Copy seed copies.
    std::uint32_t shownSeed_ = 0;
    std::chrono::steady_clock::time_point runBegan_;
    // The window is fitted into the screen again once the desktop has drawn its frame.
    bool fittedToFrame_ = false;
    QPointer<TAboutBox> aboutBox_;
    // The control whose mouse press moved the focus while a field's rule showed a message: the
    // message took the mouse, so that press does nothing more.
    QPointer<QWidget> pressToCancel_;
};
