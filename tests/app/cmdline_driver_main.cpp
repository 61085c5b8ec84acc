// The command-line conversion's road as a program of its own, over engine
// libraries only: argv to the command-line text, the switch map, the
// conversion, and its exit code and error line.
#include <cstdio>
#include <string>

#include "app/app_options.h"
#include "app/cmdline_conversion.h"
#include "app/command_line_args.h"
#include "platform/utf.h"

int main(int argc, char** argv) {
    app::CommandLineArgs args;
    args.Parse(app::CommandLineText(argc, argv));
    if (!args.WantsConversion()) {
        std::fputs("not a conversion command line\n", stderr);
        return 2;
    }
    app::AppOptions options;
    std::wstring error;
    if (!app::RunCommandLineConversion(args, options, error)) {
        const std::string line = platform::WideToUtf8(error) + "\n";
        std::fputs(line.c_str(), stderr);
        return 1;
    }
    return 0;
}
