#include "Classes/VezozAppController.h"
#include "tools/HeadlessDriver/PlayerDriver.h"

int main(int argc, char** argv)
{
    // Inert unless the process was started with the driver's switch.
    const int status = driver::PreparePlayerDriver(argc, argv);
    if (status >= 0)
        return status;
    return IosShellMain(argc, argv);
}
