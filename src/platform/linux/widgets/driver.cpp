// The one driver table of the process, which the driver's connect function fills in when the widgets start.
#include "platform/linux/widgets/widgets.h"

namespace tamblo::widgets {

Driver& TheDriver() {
  static Driver driver{};
  return driver;
}

}  // namespace tamblo::widgets
