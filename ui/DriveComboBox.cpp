/*
 * Lists the CD-ROM drives and tells listeners when the chosen one changes. current_ holds the last
 * index settled on, so that a user's pick or a selection by letter can be compared with it. Each
 * path that moves the selection also updates current_.
 */
#include "ui/DriveComboBox.h"

#include "platform/Drives.h"

TDriveComboBox::TDriveComboBox(const IDriveTable &drives, QWidget *parent)
    : QComboBox(parent)
    , drives_(drives)
{
    rebuild();
    current_ = count() > 0 ? 0 : -1;
    setCurrentIndex(current_);
    // Qt emits activated only for a choice the user makes, so setCurrentIndex in the other methods
    // never reaches userPicked.
    connect(this, &QComboBox::activated, this, &TDriveComboBox::userPicked);
}

void TDriveComboBox::rebuild()
{
    // Clearing and refilling move the index several times; listeners must not see those passing
    // states.
    const QSignalBlocker block(this);
    clear();
    for (const Drive &drive : drives_.drives()) {
        if (drive.cdRom)
            addItem(QStringLiteral("%1: [%2]").arg(drive.letter.toLower()).arg(drive.label.toLower()));
    }
}

void TDriveComboBox::refresh()
{
    // Read before rebuild, which empties the list and the selection with it.
    const QChar letter = driveLetter();
    rebuild();
    int found = count() > 0 ? 0 : -1;
    for (int i = 0; i < count(); ++i) {
        if (!letter.isNull() && itemText(i).front() == letter)
            found = i;
    }
    {
        const QSignalBlocker block(this);
        setCurrentIndex(found);
    }
    current_ = found;
    // Letters are compared, not indexes: if d: moves from second to first place nothing is raised,
    // but if it is gone and e: takes over, the signal goes out.
    if (driveLetter() != letter)
        Q_EMIT driveChanged();
}

void TDriveComboBox::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

QString TDriveComboBox::selectedEntry() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}

QChar TDriveComboBox::driveLetter() const
{
    const QString entry = selectedEntry();
    return entry.isEmpty() ? QChar() : entry.front();
}

void TDriveComboBox::selectLetter(QChar letter)
{
    if (count() == 0)
        return;
    int found = 0;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (entry.size() >= 2 && entry[0].toLower() == letter.toLower() && entry[1] == QLatin1Char(':')) {
            found = i;
            break;
        }
    }
    const bool changed = found != current_;
    setCurrentIndex(found);
    current_ = found;
    if (changed)
        Q_EMIT driveChanged();
}

void TDriveComboBox::userPicked(int index)
{
    // activated also comes when the user picks the entry already chosen.
    if (index == current_)
        return;
    current_ = index;
    Q_EMIT driveChanged();
}
