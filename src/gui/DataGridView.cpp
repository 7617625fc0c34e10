#include "gui/DataGridView.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/vcl/DataGrid.h"

namespace talvex::gui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// An empty date is the editor's lowest one, shown blank.
const QDate kSemData(1899, 12, 30);

class DateDelegate : public QStyledItemDelegate {
public:
    DateDelegate(QObject* parent, std::function<void(int, int, const std::string&)> posta)
        : QStyledItemDelegate(parent), posta_(std::move(posta)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setMinimumDate(kSemData);
        e->setSpecialValueText(QStringLiteral(" "));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QDate d = QDate::fromString(index.data().toString(), QStringLiteral("dd/MM/yyyy"));
        static_cast<QDateEdit*>(editor)->setDate(d.isValid() ? d : kSemData);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const QDate d = static_cast<QDateEdit*>(editor)->date();
        posta_(index.row(), index.column(), d == kSemData ? std::string() : d.toString("dd/MM/yyyy").toStdString());
    }

private:
    std::function<void(int, int, const std::string&)> posta_;
};

QTableWidget* tabela(QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("linhas")); }
QTableWidget* rodape(QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("rodape")); }

}  // namespace

QWidget* makeDataGrid(vcl::DBGrid& grid, QWidget* parent, Entrega entrega) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* t = new QTableWidget(box);
    t->setObjectName(QStringLiteral("linhas"));
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(18);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::EditKeyPressed);
    layout->addWidget(t);
    auto* f = new QTableWidget(box);
    f->setObjectName(QStringLiteral("rodape"));
    f->horizontalHeader()->hide();
    f->verticalHeader()->hide();
    f->setRowCount(1);
    f->verticalHeader()->setDefaultSectionSize(18);
    f->setFixedHeight(20);
    f->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f->setEditTriggers(QAbstractItemView::NoEditTriggers);
    f->setFocusPolicy(Qt::NoFocus);
    f->setVisible(grid.hasFooter());
    layout->addWidget(f);
    QObject::connect(t->horizontalScrollBar(), &QScrollBar::valueChanged, f->horizontalScrollBar(),
                     &QScrollBar::setValue);

    vcl::DBGrid* g = &grid;
    QPointer<QWidget> vivo(box);
    auto depois = [g, vivo] {
        if (vivo) syncDataGrid(*g, vivo);
    };
    for (int c = 0; c < static_cast<int>(grid.columns().size()); ++c)
        if (grid.columns()[static_cast<std::size_t>(c)].kind == vcl::GridColumnKind::Date &&
            grid.columns()[static_cast<std::size_t>(c)].editable)
            t->setItemDelegateForColumn(c, new DateDelegate(t, [g, entrega, depois](int r, int col, const std::string& s) {
                                            entrega([g, r, col, s] { g->userSetText(r, col, s); });
                                            depois();
                                        }));
    QObject::connect(t, &QTableWidget::itemChanged, t, [g, entrega, depois](QTableWidgetItem* item) {
        const int r = item->row(), c = item->column();
        if (c < 0 || c >= static_cast<int>(g->columns().size())) return;
        const vcl::GridColumn& col = g->columns()[static_cast<std::size_t>(c)];
        if (col.kind == vcl::GridColumnKind::Text) {
            const std::string texto = ss(item->text());
            if (col.editable && texto != g->displayText(r, c)) entrega([g, r, c, texto] { g->userSetText(r, c, texto); });
        } else if (col.kind == vcl::GridColumnKind::Check) {
            if ((item->checkState() == Qt::Checked) != g->checked(r, c)) entrega([g, r, c] { g->userToggle(r, c); });
        } else {
            return;
        }
        depois();
    });
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(t, &QWidget::customContextMenuRequested, t, [g, t, entrega](const QPoint& at) {
        vcl::PopupMenu* m = g->popupMenu();
        if (!m) return;
        QMenu menu(t);
        for (vcl::MenuItem* item : m->items().items()) {
            if (!item->visible()) continue;
            QAction* a = menu.addAction(qs(item->caption()).replace('&', QString()));
            a->setEnabled(item->enabled());
            QObject::connect(a, &QAction::triggered, a, [item, entrega] { entrega([item] { item->userClick(); }); });
        }
        menu.exec(t->viewport()->mapToGlobal(at));
    });
    syncDataGrid(grid, box);
    return box;
}

void syncDataGrid(vcl::DBGrid& grid, QWidget* widget) {
    QTableWidget* t = tabela(widget);
    QTableWidget* f = rodape(widget);
    if (!t || !f) return;
    QSignalBlocker b1(t), b2(f);
    const auto& cols = grid.columns();
    const int n = static_cast<int>(cols.size());
    t->setColumnCount(n);
    f->setColumnCount(n);
    QStringList captions;
    for (int c = 0; c < n; ++c) {
        const vcl::GridColumn& col = cols[static_cast<std::size_t>(c)];
        captions << qs(col.caption);
        t->setColumnWidth(c, col.width);
        f->setColumnWidth(c, col.width);
    }
    t->setHorizontalHeaderLabels(captions);
    t->setRowCount(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < n; ++c) {
            const vcl::GridColumn& col = cols[static_cast<std::size_t>(c)];
            QTableWidgetItem* item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem();
                t->setItem(r, c, item);
            }
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (col.kind == vcl::GridColumnKind::Check) {
                if (col.editable) flags |= Qt::ItemIsUserCheckable;
                item->setText(QString());
                item->setCheckState(grid.checked(r, c) ? Qt::Checked : Qt::Unchecked);
            } else {
                if (col.editable) flags |= Qt::ItemIsEditable;
                item->setText(qs(grid.displayText(r, c)));
            }
            item->setFlags(flags);
            item->setTextAlignment(Qt::AlignVCenter | (col.alignRight ? Qt::AlignRight : Qt::AlignLeft));
        }
    for (int c = 0; c < n; ++c) {
        QTableWidgetItem* item = f->item(0, c);
        if (!item) {
            item = new QTableWidgetItem();
            f->setItem(0, c, item);
        }
        item->setText(qs(grid.footerText(c)));
        item->setTextAlignment(Qt::AlignVCenter | (cols[static_cast<std::size_t>(c)].alignRight ? Qt::AlignRight : Qt::AlignLeft));
    }
    f->setVisible(grid.hasFooter());
}

}  // namespace talvex::gui
