#include "modules/home/home_values.h"

namespace home {

bool chatOpenFlag = false;

} // namespace home
