// The program's main block.

#include "app/Application.h"
#include "app/uMainCalc.h"
#include "platform/command_line.h"

int main(int argc, char* argv[]) {
    // The application object first: it takes its own options (such as -platform) out of argv,
    // and gets its title and icon.
    TApplication app(argc, argv);
    vozedu::platform::SetProgramArguments(argc, argv);

    Fcirc = new TFcirc;
    Fcirc->DoCreate();
    Fcirc->show();
    const int rc = TApplication::exec();

    delete Fcirc;
    Fcirc = nullptr;
    return rc;
}
