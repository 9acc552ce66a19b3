#pragma once

#include "ui/Anchors.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

// Builds a form's fixed-position layout from a table: each call places one
// control inside its parent at x, y, width, height (design pixels, relative
// to the parent's client area) and names the edges it keeps when the form is
// resized. Labels and check boxes take their height from the font, so no
// letter is clipped. A form states its layout as one call per control:
//
//   FormLayout l(this, {756, 547});
//   GroupBox1 = l.group(l.client(), "GroupBox1", "Gestione database:", {0, 0, 201, 201});
//   Button1 = l.button(GroupBox1, "Button1", "Importa ...", {16, 24, 169, 25});
class FormLayout {
public:
    enum Edge {
        Left = Anchors::Left,
        Top = Anchors::Top,
        Right = Anchors::Right,
        Bottom = Anchors::Bottom
    };
    static constexpr int TopLeft = Left | Top;
    static constexpr int TopRight = Top | Right;
    static constexpr int BottomLeft = Left | Bottom;
    static constexpr int BottomRight = Right | Bottom;
    static constexpr int TopWide = Left | Top | Right;
    static constexpr int BottomWide = Left | Right | Bottom;
    static constexpr int AllEdges = Left | Top | Right | Bottom;

    // Lays out `form` with the font the windows are designed for (Tahoma 8)
    // and a client area of `clientSize` inside an 8-pixel border (`border`).
    // The form opens at that size; `resizable` lets it grow, never below
    // `minimumClient` (the client size when empty).
    FormLayout(QWidget *form, QSize clientSize, int border = 8, bool resizable = false, QSize minimumClient = {});

    // The parent of the form's top-level controls.
    QWidget *client() const { return client_; }

    QGroupBox *group(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges = TopLeft);
    // A frame without caption (a panel).
    QFrame *panel(QWidget *parent, const char *name, const QRect &r, int edges = TopLeft);
    QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges = TopLeft);
    // A flat button: drawn without a frame until the mouse is over it, and
    // never taking the keyboard focus.
    QToolButton *flat(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges = TopLeft);
    // A label at `at`, as high as its font and as wide as its text, again
    // whenever its text changes. `room`, when given, is the most it takes: a
    // longer text is drawn with its letters closer, whole, in place of being
    // cut or running under the control beside it.
    QLabel *label(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges = TopLeft,
                  int room = 0);
    QCheckBox *check(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges = TopLeft,
                     int width = 0);
    QRadioButton *radio(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges = TopLeft,
                        int width = 0);
    // An edit box; `maxLength` 0 takes any length.
    QLineEdit *edit(QWidget *parent, const char *name, const QRect &r, int edges = TopLeft, int maxLength = 0);
    // A drop-down list of fixed choices that cannot be typed into.
    QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QRect &r, int edges = TopLeft);
    // A read-only report list with grid lines and whole-row selection.
    QTableView *table(QWidget *parent, const char *name, const QRect &r, int edges = TopLeft);
    // Any other control, made by the form.
    template <typename W>
    W *place(W *control, const char *name, const QRect &r, int edges = TopLeft)
    {
        placeControl(control, name, r, edges);
        return control;
    }

    // The control's text in bold; a label or a check box grows to fit it.
    void bold(QWidget *control);

private:
    void placeControl(QWidget *control, const char *name, const QRect &r, int edges);
    void placeFitted(QWidget *control, const char *name, QPoint at, int edges, int width);

    Anchors *anchors_;
    QWidget *client_;
};
