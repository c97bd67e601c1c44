#include "modules/fax/faxsms_module.h"

namespace faxsms {

void registerModule()
{
}

} // namespace faxsms
