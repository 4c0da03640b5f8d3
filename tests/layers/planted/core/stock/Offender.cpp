// A core file that reaches for a widget: the layer check must refuse it.
#include <QtWidgets/QMessageBox>
#include "../../ui/kit/DataGrid.h"
