// tvnhost: a command-line host of the grabber module. It loads the module as a host does,
// creates the grabber and drives it only through the host interfaces and the module's exports.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "grabber_module.h"
#include "host_error.h"
#include "interrupt.h"
#include "module_debug_output.h"
#include "path_text.h"
#include "platform/text.h"
#include "png_encoder.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

using tvnhost::ExitCode;

int Code(ExitCode code) {
    return static_cast<int>(code);
}

// A finite number above zero, with a message that says so.
const CLI::Validator kAboveZero(
    [](const std::string& text) {
        // CLI11 takes an empty string as "valid" and any other text as the error. The isfinite
        // test is needed because "inf" parses as a number and is above 0; "0.5" passes, while "0",
        // "-1" and "nan" are refused.
        double value = 0;
        return CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value > 0
                   ? std::string()
                   : "must be a number above 0, got " + text;
    },
    "above 0");

const CLI::Validator kNotEmpty(
    [](const std::string& text) { return text.empty() ? "must not be empty" : std::string(); },
    "not empty");

// A count: decimal digits only, from `minimum` to `maximum`, with one message for every text
// that is not one (a fraction, a sign, too many digits).
CLI::Validator WholeNumber(uint64_t minimum, uint64_t maximum) {
    // Built once and captured by value, as the validator outlives this call; the same text serves
    // as the error's range and as the hint in the help.
    const std::string range = std::to_string(minimum) + " to " + std::to_string(maximum);
    return CLI::Validator(
        [minimum, maximum, range](const std::string& text) {
            uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [next, error] = std::from_chars(text.data(), end, value);
            // from_chars reports success for a valid prefix, so the whole text must have been used
            // as well: "12.5" gives 12 but stops at the point and is refused. A sign or a leading
            // space gives an error for an unsigned type, and so does a number beyond 64 bits,
            // rather than wrapping round into the range.
            return error == std::errc() && next == end && !text.empty() && value >= minimum &&
                           value <= maximum
                       ? std::string()
                       : "must be a whole number from " + range + ", got " + text;
        },
        range);
}

// Turns a parse error into the text shown to the user. CLI11 calls it through failure_message when
// Run hands the error to app.exit, so it must only build the text and not print.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error) {
    std::string message = error.what();
    // A word that names no subcommand is left over rather than reported by name.
    const auto left = app->remaining();
    // Only a plain word with no subcommand recognised is taken for a mistyped one: "tvnhost grb"
    // names 'grb' in the message. A leftover that starts with "-" is an unknown option, and
    // CLI11's own message is kept for it. The list of names in the message is written by hand and
    // has to follow the subcommands added in Run.
    if (app->get_subcommands().empty() && !left.empty() && !left.front().starts_with("-")) {
        message = "unknown subcommand '" + left.front() +
                  "' (cameras, info, set, grab, register or unregister)";
    }
    return "tvnhost: " + message +
           "\nRun 'tvnhost --help' or 'tvnhost SUBCOMMAND --help' for the options.\n";
}

// Declares the options, parses the command line, copies the parsed values into the option
// structures and runs the chosen subcommand; the result is the process's exit code. CLI11 keeps
// references to the variables bound below, so each must stay in place until parsing is done.
// Failures of a subcommand are reported here, while an exception thrown before the second try
// block goes on to main.
int Run(int argc, const char* const* argv) {
    CLI::App app{
        "tvnhost: a command-line host of the TvnJAI grabber. It loads the grabber module the way "
        "a host does and lists the cameras, shows what the grabber offers, and grabs images.",
        "tvnhost"};
    app.set_version_flag("--version", "tvnhost " TVNHOST_VERSION);
    // Exactly one subcommand is required, so at most one of the branches that run a command below
    // is taken.
    app.require_subcommand(1);
    // Lets the common options follow the subcommand too, as in "tvnhost grab --debug". Subcommands
    // inherit this setting when they are created, so it has to come before the first
    // add_subcommand.
    app.fallthrough();
    app.failure_message(FailureMessage);

    tvnhost::CommonOptions common;
    std::string module_path;
    // An explicit empty path is refused, so an empty module_path after parsing can only mean that
    // the option was not given. The same holds for --sdk.
    app.add_option(
           "--module", module_path,
           "the grabber module to load (default: " + tvnhost::ModuleFileName() + " beside tvnhost)")
        ->check(kNotEmpty);
    app.add_option("--registry", common.registry,
                   "the host's registry path below HKEY_CURRENT_USER, handed to Load")
        ->capture_default_str();
    app.add_flag("--debug", common.debug, "show the module's debug output on standard error");

    tvnhost::CamerasOptions cameras_options;
    std::string sdk_path;
    CLI::App* cameras = app.add_subcommand(
        "cameras",
        "List the cameras the camera SDK sees: model, serial number, MAC address, and "
        "whether a grabber holds them (in use) or not (free).");
    cameras
        ->add_option("--sdk", sdk_path,
                     "the camera SDK library (default: the one beside the module)")
        ->check(kNotEmpty);

    tvnhost::InfoOptions info_options;
    CLI::App* info = app.add_subcommand(
        "info",
        "Load the grabber and show its camera, region of interest, image size and "
        "format, and what its settings, adjustment and advanced settings interfaces offer.");
    info->add_flag("--all", info_options.all_features,
                   "also the features the camera marks invisible");

    tvnhost::SetOptions set_options;
    CLI::App* set = app.add_subcommand(
        "set",
        "Load the grabber, change settings and adjustments by the keys 'tvnhost info' shows and "
        "features by group and name, and show what the grabber reads back and the image format "
        "that follows. The grabber saves each change for the camera.");
    // One value an occurrence, collected as it is parsed (a vector option would do the same,
    // but its text splitting draws a false null-dereference warning from GCC at -O2).
    const auto collect = [](std::vector<std::string>& into) {
        // The returned callback keeps a reference to the vector passed in, not a copy, so that
        // vector must outlive the parsing.
        return [&into](const std::string& value) { into.push_back(value); };
    };
    // trigger_on_parse runs the callback at each occurrence, so "-s A=1 -s B=2" appends two
    // entries in that order, and TakeAll lifts the default refusal of a repeated single-value
    // option. Settings, adjustments and features go into separate vectors: the order within one
    // kind is kept, but how the kinds were mixed on the command line is not.
    set->add_option_function<std::string>(
           "-s,--setting", collect(set_options.settings),
           "KEY=VALUE: choose the choice VALUE of the setting KEY (repeatable; settings are "
           "changed first, in the order given)")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    set->add_option_function<std::string>("-a,--adjustment", collect(set_options.adjustments),
                                          "KEY=VALUE: set the adjustment KEY to VALUE (repeatable)")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    set->add_option_function<std::string>(
           "-f,--feature", collect(set_options.features),
           "GROUP/FEATURE=VALUE: set a feature of the advanced settings catalogue by its group's "
           "and its own name (an entry by index or name, a boolean as true or false; a command "
           "without =VALUE runs it); repeatable, after the settings and adjustments")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    tvnhost::GrabOptions grab_options;
    // These plain variables receive the parsed values and are copied into grab_options after
    // parsing, and only when their option was given. An option left out therefore leaves the
    // member at its default, and the 0 set here is never taken for a limit.
    uint64_t frames = 0;
    double seconds = 0;
    std::string roi_text;
    std::string out_folder;
    CLI::App* grab = app.add_subcommand(
        "grab",
        "Grab images as a host does: a grabbing thread queues buffers, a reading thread "
        "takes the images; stop after N frames, a duration or Ctrl-C (or SIGTERM or SIGHUP), "
        "and show a summary. Without --frames or --duration it grabs until Ctrl-C.");
    CLI::Option* frames_option =
        grab->add_option("-n,--frames", frames, "stop after this many frames")
            ->check(WholeNumber(1, std::numeric_limits<uint64_t>::max()));
    CLI::Option* duration_option =
        grab->add_option("-d,--duration", seconds, "stop after this many seconds")
            ->check(kAboveZero);
    grab->add_option("-b,--buffers", grab_options.buffers, "the number of image buffers")
        ->check(WholeNumber(1, 32767))
        ->capture_default_str();
    CLI::Option* roi_option =
        grab->add_option("--roi", roi_text,
                         "the region of interest, WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y (the grabber "
                         "bounds it to the sensor and remembers it for the camera)")
            ->check(
                [](const std::string& text) {
                    // The region is parsed here only to check it, and again after parsing to keep
                    // the value. A malformed text thus ends as a usage error before the module is
                    // loaded, and the later parse works on text that has already passed.
                    return tvnhost::ParseRegionOfInterest(text)
                               ? std::string()
                               : "expected WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y, got " + text;
                },
                "WxH[+X+Y]");
    CLI::Option* out_option =
        grab->add_option("-o,--out", out_folder,
                         "write every image into this folder (PNG where the format allows, else "
                         "raw bytes with "
                         "a JSON description) and frames.csv with every image's time stamp")
            ->check(kNotEmpty);
    grab->add_option("--timeout", grab_options.timeout_seconds,
                     "give up when no image arrives within this many seconds of the start of "
                     "acquisition or of the release of the image before")
        ->check(kAboveZero)
        ->capture_default_str();
    // The keys must match the words accepted by the IsMember check below, and the default "auto"
    // must be among them. The lookup after parsing uses at(), which throws for a missing key; that
    // happens outside the try block of Run, so the user would see only main's general failure
    // message.
    const std::map<std::string, tvnhost::GrabOptions::Progress> progress_modes = {
        {"auto", tvnhost::GrabOptions::Progress::kAuto},
        {"terminal", tvnhost::GrabOptions::Progress::kTerminal},
        {"lines", tvnhost::GrabOptions::Progress::kLines},
        {"none", tvnhost::GrabOptions::Progress::kNone}};
    std::string progress = "auto";
    grab->add_option("--progress", progress,
                     "progress display: auto (a redrawn line on a terminal, plain lines "
                     "otherwise), terminal, lines or none")
        ->check(CLI::IsMember({"auto", "terminal", "lines", "none"}))
        ->capture_default_str();

    // One validator shared by --start-on and --stop-on, so both accept the same four words; the
    // chosen word is passed on as text.
    const auto conditions = CLI::IsMember({"low", "high", "rising", "falling"});
    std::string start_on;
    std::string stop_on;
    CLI::Option* start_option =
        grab->add_option("--start-on", start_on,
                         "start grabbing when this condition is met on the start line: low, "
                         "high, rising or falling (watched by the module's I/O functions)")
            ->check(conditions);
    CLI::Option* stop_option =
        grab->add_option("--stop-on", stop_on,
                         "stop grabbing when this condition is met on the stop line")
            ->check(conditions);
    grab->add_option("--start-line", grab_options.start_line, "the input line of --start-on")
        ->check(CLI::Range(0, 1))
        ->capture_default_str();
    grab->add_option("--stop-line", grab_options.stop_line, "the input line of --stop-on")
        ->check(CLI::Range(0, 1))
        ->capture_default_str();
    grab->add_option("--input-delay", grab_options.input_delay_ms,
                     "milliseconds between two readings of the input line")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    // Collected like the options of "set": each -c appends one camera, in the order given, and
    // none given leaves the list as it was.
    grab->add_option_function<std::string>(
            "-c,--camera", collect(grab_options.cameras),
            "grab this camera, by its position in 'tvnhost cameras', its serial number or "
            "\"model [serial]\"; repeatable: one grabber per camera, all started together and "
            "stopped together, each into a folder named by its serial number, with timeline.csv "
            "pairing their frames")
        ->trigger_on_parse()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    std::string stats_file;
    CLI::Option* stats_option = grab->add_option(
        "--stats", stats_file,
        "write the live figures of every camera to this file, one JSON object per camera per "
        "second (JSON Lines), the last ones the summary's");
    std::string metrics_address;
    CLI::Option* metrics_option = grab->add_option(
        "--metrics", metrics_address,
        "serve the live figures in Prometheus text at http://ADDRESS:PORT/metrics while "
        "grabbing: PORT (on 127.0.0.1), IPV4:PORT or [IPV6]:PORT; port 0 takes a free one");
    // Bound to a local variable so that the help can show the default level while
    // grab_options.png_level is touched only when the option is given.
    int png_level = tvnhost::kDefaultPngLevel;
    CLI::Option* png_level_option =
        grab->add_option("--png-level", png_level,
                         "the zlib compression level of the PNG files, 0 (none, fastest) to 9 "
                         "(smallest)")
            ->check(CLI::Range(0, 9))
            ->capture_default_str();
    grab->add_flag("--drop-late", grab_options.drop_late,
                   "release an image unsaved (counted as dropped) when half the buffers are "
                   "filled behind it, so that a slow disk costs saved images, never the "
                   "camera's buffers");
    CLI::App* register_module = app.add_subcommand(
        "register",
        "Register the module as a COM server (DllRegisterServer): the class JAI.TavrinJAI.1 "
        "under HKEY_CLASSES_ROOT with the module's path, and its type library. On Windows this "
        "needs an administrator's rights; tvnhost then creates the grabber through COM.");
    CLI::App* unregister_module =
        app.add_subcommand("unregister", "Remove the module's registration (DllUnregisterServer).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive here as exceptions: app.exit prints their text and
        // returns 0, which is passed on as success. CLI11's various nonzero codes are all folded
        // into the one usage code, so callers need not know them.
        const int code = app.exit(error);
        return code == 0 ? 0 : Code(ExitCode::kUsage);
    }
    // count() tells whether an option was on the command line, which the value alone cannot: a
    // variable still at its initial value looks the same either way.
    if (frames_option->count() > 0) grab_options.frames = frames;
    if (duration_option->count() > 0) grab_options.seconds = seconds;
    if (roi_option->count() > 0) grab_options.roi = tvnhost::ParseRegionOfInterest(roi_text);
    if (out_option->count() > 0) grab_options.out = tvnhost::PathFromText(out_folder);
    // Converted without a count() test, as an empty path already stands for "not given" here and
    // in the next line.
    common.module = tvnhost::PathFromText(module_path);
    cameras_options.sdk = tvnhost::PathFromText(sdk_path);
    if (start_option->count() > 0) grab_options.start_on = start_on;
    if (stop_option->count() > 0) grab_options.stop_on = stop_on;
    if (stats_option->count() > 0) grab_options.stats = tvnhost::PathFromText(stats_file);
    if (metrics_option->count() > 0) grab_options.metrics = metrics_address;
    grab_options.progress = progress_modes.at(progress);
    if (png_level_option->count() > 0) {
#if defined(_WIN32)
        // On Windows the option is refused whenever it is given, even with the default level,
        // rather than silently ignored. This happens before any command runs, so no image has been
        // taken.
        std::cerr << "tvnhost: --png-level: the Windows encoder has no compression level\n";
        return Code(ExitCode::kUsage);
#else
        grab_options.png_level = png_level;
#endif
    }
    // The grabber appends its own key names to the path.
    if (common.registry.empty() || common.registry.back() != '\\') common.registry += '\\';

    // Declared outside the try block because the handlers below still relay from it after a
    // command has thrown.
    tvnhost::ModuleDebugOutput debug(common.debug, std::cerr);
    try {
        ExitCode code = ExitCode::kSuccess;
        // A CLI11 subcommand converts to true when it was parsed. A command reports an expected
        // failure through its returned code or by throwing HostError, and both end up as the exit
        // code.
        if (*cameras) code = tvnhost::RunCameras(common, cameras_options, debug, std::cout);
        if (*info) code = tvnhost::RunInfo(common, info_options, debug, std::cout);
        if (*set) code = tvnhost::RunSet(common, set_options, debug, std::cout);
        if (*grab) code = tvnhost::RunGrab(common, grab_options, debug, std::cout);
        if (*register_module) {
            code = tvnhost::RunRegister(common, tvnhost::RegisterMode::kRegister, std::cout);
        }
        if (*unregister_module) {
            code = tvnhost::RunRegister(common, tvnhost::RegisterMode::kUnregister, std::cout);
        }
        std::cout.flush();
        return Code(code);
    } catch (const tvnhost::HostError& error) {
        // What the command had printed goes out first, then the module's pending debug output, and
        // the error last. Without the flush, buffered results could appear after the error that
        // followed them when both streams go to the same terminal.
        std::cout.flush();
        debug.Relay();
        std::cerr << "tvnhost: " << error.what() << '\n';
        // A HostError carries its own exit code; any other exception is reported as unexpected and
        // gives the general failure code.
        return Code(error.code());
    } catch (const std::exception& error) {
        std::cout.flush();
        debug.Relay();
        std::cerr << "tvnhost: unexpected failure: " << error.what() << '\n';
        return Code(ExitCode::kFailure);
    }
}

// The command line as UTF-8 text. On Windows it is read wide, so that no letter of a path is lost
// to the ANSI code page.
std::vector<std::string> CommandLine([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    std::vector<std::string> arguments;
#if defined(_WIN32)
    int count = 0;
    // The result holds the program's name first, as argv does. A null result means the split
    // failed, and the code then falls through to argv. The strings lie in the same block as the
    // pointer array, so one LocalFree releases everything, and it must come after the last
    // conversion.
    if (wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            const std::wstring_view argument(wide[i]);
            arguments.push_back(tvn::platform::Utf16ToUtf8(
                {reinterpret_cast<const char16_t*>(argument.data()), argument.size()}));
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    // Reached on other platforms, or when the wide command line could not be split; the bytes of
    // argv are then taken as they are, with no conversion.
    arguments.assign(argv, argv + argc);
    return arguments;
}

}  // namespace

// Prepares the process, runs the command on the UTF-8 arguments and signals the end of the run on
// both the normal and the failing path.
int main(int argc, char** argv) {
#if defined(SIGXFSZ)
    // A file-size limit (ulimit -f) is a write that fails, handled as a full disk is, not the
    // end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);  // the messages are UTF-8, paths included
#endif
    try {
        const std::vector<std::string> arguments = CommandLine(argc, argv);
        // These pointers refer into the strings of arguments, which must stay alive and unchanged
        // until Run returns. Unlike argv, the array has no null pointer at its end, so Run must go
        // by the count it is given.
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        const int code = Run(static_cast<int>(pointers.size()), pointers.data());
        // Both streams are flushed before RunEnded: when the console is closing, that call
        // releases the waiting handler, and Windows may end the process as soon as the handler
        // returns, losing whatever is still buffered.
        std::cout.flush();
        std::cerr.flush();
        tvnhost::RunEnded();
        return code;
    } catch (...) {
        std::cerr << "tvnhost: unexpected failure\n";
        // Needed on this path too, or the handler of a closing console would wait out its full
        // 4500 ms.
        tvnhost::RunEnded();
        return Code(ExitCode::kFailure);
    }
}
