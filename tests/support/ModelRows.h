#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// The rows of a table model as its view shows them, cells joined by "|".
inline QStringList modelRows(const QAbstractItemModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
