#include "Classes/VezozAppController.h"

int main(int argc, char** argv)
{
    return IosShellMain(argc, argv);
}
