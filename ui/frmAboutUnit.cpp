/*
 * Shows the program's version and runs the update check without blocking the window. A check
 * starts from its button, lives in transfer_ until its outcome arrives, and ends in one handler
 * that updates the status line, enables the button and may open a page. That pointer is the only
 * record of a check under way: clearing it is how both a finished check and a closing window end
 * it. Handlers run through the command wrapper, so their errors reach the error box.
 */
#include "ui/frmAboutUnit.h"

#include "platform/Shell.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"
#include "ui/ProgramArt.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

TfrmAbout::TfrmAbout(Services services, QWidget *parent, QUrl server, std::chrono::milliseconds timeLimit)
    : QDialog(parent)
    , services_(std::move(services))
    , server_(std::move(server))
    , timeLimit_(timeLimit)
{
    setObjectName(QStringLiteral("frmAbout"));
    FormCreate();
    // The order matters: the layout puts the version set by FormCreate into the title and Label1,
    // and the handlers need the buttons that the layout creates.
    buildLayout();
    connectHandlers();
    // Without a parent the primary screen is used; it can be null, and then the window keeps the
    // position Qt gives it.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate()
{
    version = Version::program();
}

void TfrmAbout::buildLayout()
{
    setWindowTitle(QStringLiteral("Informazioni su Verlindo ") + version.text());
    layout_ = std::make_unique<FormLayout>(this, QSize(250, 171));
    FormLayout &l = *layout_;
    QWidget *client = l.client();

    Image1 = l.place(new QLabel(client), "Image1", {0, 0, 250, 50});
    Image1->setPixmap(aboutPicture());
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches its mouse events and makes the click.
    Image1->installEventFilter(this);
    Bevel1 = l.place(new QFrame(client), "Bevel1", {0, 56, 250, 2});
    Label1 = l.label(client, "Label1", QStringLiteral("Verlindo ") + version.text(), {4, 64});
    l.bold(Label1);
    Bevel2 = l.place(new QFrame(client), "Bevel2", {0, 84, 250, 2});
    for (QFrame *line : {Bevel1, Bevel2})
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Label10 = l.label(client, "Label10", QStringLiteral("Controllo aggiornamenti:"), {4, 92});
    Button2 = l.button(client, "Button2", QStringLiteral("Controlla ..."), {4, 110, 75, 25});
    lstat = l.label(client, "lstat", QStringLiteral(" Clicca su \"Controlla\" ."), {86, 116}, FormLayout::TopLeft, 164);
    Button1 = l.button(client, "Button1", QStringLiteral("Chiudi"), {175, 146, 75, 25});
}

void TfrmAbout::connectHandlers()
{
    IDialogs &dialogs = services_.dialogs;
    connectCommand(Button2, &QPushButton::clicked, this, dialogs, [this] { Button2Click(); });
    connectCommand(Button1, &QPushButton::clicked, this, dialogs, [this] { Button1Click(); });
}

void TfrmAbout::setStatus(const QString &text)
{
    lstat->setText(text);
    // Paints the text at once instead of waiting for the event loop to come round to it.
    lstat->repaint();
}

void TfrmAbout::Image1Click()
{
    services_.shell.shellOpen(updatecheck::webPage().toString());
}

void TfrmAbout::Button2Click()
{
    // The disabled button already stops a second click, but this method is public and can be
    // called directly; a second start would replace the running transfer.
    if (checking())
        return;
    Button2->setEnabled(false);
    setStatus(QStringLiteral("Verifica..."));
    auto ended = [this](const updatecheck::Outcome &outcome) {
        // The outcome arrives outside any button's signal, so it needs its own runCommand to have
        // an error from opening the page shown.
        runCommand(services_.dialogs, [this, outcome] { checkEnded(outcome); });
    };
    if (!services_.http) {
        // A missing client is turned into a failed result and takes the usual path, so checkEnded
        // also restores the button here.
        ended(updatecheck::outcome(HttpResult{false, QByteArray(), QStringLiteral("no HTTP client")}, version));
        return;
    }
    transfer_ = updatecheck::start(*services_.http, server_, version, ended, timeLimit_);
}

void TfrmAbout::checkEnded(const updatecheck::Outcome &outcome)
{
    transfer_.reset();
    setStatus(outcome.status);
    Button2->setEnabled(true);
    // Opening the page comes last: if it throws, the status is already shown and the button is
    // ready for another check.
    if (!outcome.openAddress.isEmpty())
        services_.shell.shellOpen(outcome.openAddress);
}

void TfrmAbout::Button1Click()
{
    close();
}

// However the window closes, a check under way stops here and reports nothing.
void TfrmAbout::done(int result)
{
    transfer_.reset();
    // checkEnded will not run for a dropped check, so the button is enabled here for the next time
    // the window is shown.
    Button2->setEnabled(true);
    QDialog::done(result);
}

void TfrmAbout::keyPressEvent(QKeyEvent *event)
{
    // No button is the cancel button: Escape leaves the window open.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left release inside the picture counts. Pressing on it and letting go at x = 260,
        // beyond its 250 pixels, opens nothing.
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint()))
            runCommand(services_.dialogs, [this] { Image1Click(); });
    }
    return QDialog::eventFilter(watched, event);
}
