#pragma once

#include "about/UpdateCheck.h"
#include "about/Version.h"
#include "ui/Services.h"

#include <QDialog>
#include <QUrl>

#include <chrono>
#include <memory>

class FormLayout;
class QFrame;
class QLabel;
class QPushButton;

// The about box: the program's name and version, a picture that opens the
// program's web page, and the update check ("Controlla ..."), which runs while
// the window goes on taking events; closing the window aborts it.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // `server` is the update server asked and `timeLimit` the check's limit;
    // the program keeps the built-in ones, a test names its own.
    explicit TfrmAbout(Services services, QWidget *parent = nullptr, QUrl server = updatecheck::serverAddress(),
                       std::chrono::milliseconds timeLimit = updatecheck::timeLimit);
    ~TfrmAbout() override;

    void FormCreate();
    void Image1Click();
    void Button2Click();
    void Button1Click();

    // Whether an update check is under way.
    bool checking() const { return transfer_ != nullptr; }

    // The program's version, set by FormCreate.
    Version version;

    // Controls, named as the window's design names them.
    QLabel *Image1, *Label1, *Label10, *lstat;
    QFrame *Bevel1, *Bevel2;
    QPushButton *Button2, *Button1;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void setStatus(const QString &text);
    void checkEnded(const updatecheck::Outcome &outcome);

    Services services_;
    QUrl server_;
    std::chrono::milliseconds timeLimit_;
    std::unique_ptr<FormLayout> layout_;
    std::unique_ptr<HttpTransfer> transfer_;
};
