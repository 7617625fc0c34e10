#pragma once
// The Qt drawing of a data-set grid: a table with the columns' captions, check boxes in a check
// column, a date editor in an editable date column, the footer below and the grid's pop-up menu.
// What the user does goes to the model through `entrega`; the widget then shows the model again.
#include <functional>

class QWidget;

namespace talvex::vcl {
class DBGrid;
}

namespace talvex::gui {

using Entrega = std::function<void(std::function<void()>)>;

QWidget* makeDataGrid(vcl::DBGrid& grid, QWidget* parent, Entrega entrega);
// Rows, cells, check states and footer as the model holds them now.
void syncDataGrid(vcl::DBGrid& grid, QWidget* widget);

}  // namespace talvex::gui
