#pragma once

#include <QChar>
#include <QComboBox>

class IDriveTable;

// The CD drive selector: one entry per CD-ROM drive, C: to Z: in letter order,
// each "d: [label]" in lower case (empty brackets without a disc).
// `driveChanged` is raised when the user picks another drive and when
// selecting by letter changes the drive.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    TDriveComboBox(const IDriveTable &drives, QWidget *parent = nullptr);

    // The text of the selected entry; empty when the list is empty.
    QString selectedEntry() const;
    // The current drive letter (lower case), or a null QChar with no drive.
    QChar driveLetter() const;
    // Selects the entry that begins with the letter and ":" (case ignored),
    // or the first entry when none does.
    void selectLetter(QChar letter);
    // Rebuilds the entries from the drive table (a disc image may have been
    // mounted since), keeping the selected letter while it is still listed;
    // `driveChanged` is raised when the selected drive changes.
    void refresh();

    // The list is brought up to date each time the user opens it.
    void showPopup() override;

Q_SIGNALS:
    void driveChanged();

private:
    void rebuild();

    void userPicked(int index);

    const IDriveTable &drives_;
    int current_ = -1;
};
