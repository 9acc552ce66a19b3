#pragma once

#include "stats/ArchiveStatistics.h"
#include "stats/ExcludedTitles.h"
#include "ui/Services.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class FormLayout;
class PieChartView;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

// The statistics window: the general figures, the collections excluded from
// the statistics with the command that brings one back, the songs per
// recognised pattern, and the pie charts with the preferred one. Every
// opening loads the archive afresh (rescanning the auto-scan folder).
class TfrmStatistiche : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStatistiche(Services services, QWidget *parent = nullptr);
    ~TfrmStatistiche() override;

    // Handlers.
    void FormCreate();
    void cbtChange();
    void listaSelectItem(int row);
    void Button1Click();
    void Button2Click();
    void cbestChange();
    void c1Click() { kindChosen(1); }
    void c2Click() { kindChosen(2); }
    void c3Click() { kindChosen(3); }
    void c4Click() { kindChosen(4); }
    void sbuttClick();
    void sbClick();

    // Work methods: the full load (stats::loadStatistics) and what it shows.
    void LoadSGen();
    void ReadExtension();
    void LoadGenerali();
    void LoadElim(const QString &filter);
    int CountSongsWithExtension(const QString &pattern) const;
    void Save();

    // What the window holds.
    const stats::ArchiveStatistics &statistics() const { return load_.statistics; }
    const stats::ExcludedTitlesModel &excludedTitles() const { return *excluded_; }
    QString SelectedExcludedNumber;
    QString SelectedExcludedKind;
    int SavedChartKind = 0;
    // The kind whose radio button is selected, 0 when none is.
    int selectedKind() const;

    // Controls, named as the window's design names them.
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLabel *ncanz, *ncdcanz, *nplay, *nfile, *laut, *mcd, *mplay;
    QLabel *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;
    QComboBox *cbt;
    QTableView *lista;
    QPushButton *Button1;
    QLabel *letit, *lesc;
    QComboBox *cbest;
    QLabel *lblest, *lest;
    QRadioButton *c1, *c2, *c3, *c4;
    // The charts of the songs' tags, and their total playing time.
    QLabel *tagChartsCaption;
    QRadioButton *genreChart, *artistChart, *decadeChart;
    QLabel *playingTimeCaption, *playingTime;
    QComboBox *cbtt;
    QCheckBox *cbpref;
    QToolButton *sbutt;
    QPushButton *sb;
    PieChartView *chart;
    QPushButton *Button2;

private:
    void buildLayout();
    void connectHandlers();
    void command(const std::function<void()> &handler);
    void kindChosen(int kind);
    void applyPreferredChart();
    CollectionKind support() const;
    QRadioButton *kindButton(int kind) const;

    Services services_;
    std::unique_ptr<FormLayout> layout_;
    stats::ExcludedTitlesModel *excluded_;
    stats::StatisticsLoad load_;
    // The row last selected, whose title "Elimina ..." brings back.
    std::optional<stats::ExcludedTitleRow> remembered_;
};
