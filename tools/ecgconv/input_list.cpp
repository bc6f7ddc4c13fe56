#include "input_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "eel/probe.h"
#include "name_encoding.h"
#include "path_text.h"
#include "platform/ascii_case.h"
#include "system_text.h"

namespace {

bool NamedWith(const std::string& name, const char* extension) {
    return name.size() >= 4 && SameNameIgnoringAsciiCase(name.c_str() + name.size() - 4, extension);
}

bool NamedEcg(const std::string& name) { return NamedWith(name, ".ECG"); }
bool NamedEpl(const std::string& name) { return NamedWith(name, ".EPL"); }

// One name as the output tree writes it.
std::string WrittenName(const std::string& name, const Options& options) {
    std::string utf8;
    return options.utf8Names && ShiftJisAsUtf8(name, utf8) ? utf8 : name;
}

class Collector {
public:
    Collector(const Options& options, const FileIdentity* outputFolder, Messages& messages)
        : options_(options), outputFolder_(outputFolder), messages_(messages) {}

    void Named(const std::string& path) {
        const FileFacts facts = ExamineFile(path);
        switch (facts.kind) {
            case FileKind::Missing:
                Refuse(path, "cannot open: " + SystemReason(facts.error));
                break;
            case FileKind::Other:
                Refuse(path, std::string("not a regular file (") + facts.otherKind + "); not read");
                break;
            case FileKind::Regular:
                Take(path, "", facts);
                break;
            case FileKind::Folder:
                VisitNamed(path, facts.identity);
                break;
        }
    }

    InputList Result() { return std::move(list_); }

private:
    void Refuse(const std::string& path, const std::string& problem) {
        messages_.Error(path, problem);
        ++list_.refused;
    }

    void PassOver(const std::string& path, PassedOver kind, const std::string& why) {
        ++list_.passedOver[static_cast<std::size_t>(kind)];
        messages_.PassedOverFile(path, why);
    }

    // A second name of a file is taken as well: it has its own output. The
    // very same name met again for the same output (named, and found in a
    // folder named too) is one picture asked for twice.
    void Take(const std::string& path, const std::string& relativeFolder, const FileFacts& facts) {
        list_.identities.insert(facts.identity);
        std::string output = OutputPathFor(path, relativeFolder, options_);
        if (!taken_.insert(path + '\0' + output).second) return;
        std::string utf8;
        if (ShiftJisAsUtf8(path.substr(NameOffset(path)), utf8)) ++list_.shiftJisNames;
        list_.pictures.push_back({path, std::move(output), facts.size});
    }

    // A folder named on the command line: said so when it gave nothing.
    void VisitNamed(const std::string& folder, const FileIdentity& identity) {
        if (visited_.count(identity) != 0) {
            PassOver(folder, PassedOver::FolderAgain, "a folder met before; not gone into again");
            return;
        }
        const std::size_t before = seen_ + list_.refused;
        passedSubfolder_ = false;
        Visit(folder, "", identity);
        if (seen_ + list_.refused != before) return;
        messages_.Warning(folder, passedSubfolder_ ? "no ECG picture in it (-r goes into its subfolders)"
                                                   : "no ECG picture in it");
    }

    void Visit(const std::string& folder, const std::string& relativeFolder, const FileIdentity& identity) {
        if (!visited_.insert(identity).second) return;
        messages_.Gathering(list_.pictures.size(), folder);
        std::vector<std::string> names;
        std::vector<std::string> unusable;
        const int error = ListFolder(folder, names, &unusable);
        if (error != 0) {
            Refuse(folder, "cannot read folder: " + SystemReason(error));
            return;
        }
        for (const std::string& name : unusable) {
            Refuse(JoinPath(folder, name), "cannot open: the system's file calls cannot take its name");
        }
        // Byte order, so that every run takes the pictures in the same order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) Found(JoinPath(folder, name), relativeFolder, name);
    }

    // An entry of a folder: a picture, a subfolder, or something passed over.
    void Found(const std::string& path, const std::string& relativeFolder, const std::string& name) {
        const FileFacts facts = ExamineFile(path);
        switch (facts.kind) {
            case FileKind::Folder:
                FoundFolder(path, JoinPath(relativeFolder, WrittenName(name, options_)), facts);
                break;
            case FileKind::Regular:
                FoundFile(path, relativeFolder, name, facts);
                break;
            case FileKind::Other:
                PassOver(path, PassedOver::NotRegular, std::string("not a regular file (") + facts.otherKind + ")");
                break;
            case FileKind::Missing:
                if (facts.link) {
                    PassOver(path, PassedOver::DanglingLink, "a dangling link (" + SystemReason(facts.error) + ")");
                } else if (facts.error != ENOENT) {
                    // Gone since it was listed is no loss; a name listed that
                    // the system cannot take (too long for Windows' calls) is.
                    Refuse(path, "cannot open: " + SystemReason(facts.error));
                }
                break;
        }
    }

    void FoundFolder(const std::string& path, const std::string& relativeFolder, const FileFacts& facts) {
        // The output folder may lie inside the tree; it is never read.
        if (outputFolder_ != nullptr && facts.identity == *outputFolder_) return;
        if (!options_.recursive) {
            passedSubfolder_ = true;
        } else if (facts.link && !options_.follow) {
            PassOver(path, PassedOver::FolderLink, "a link to a folder; not followed (-L follows links)");
        } else if (visited_.count(facts.identity) != 0) {
            PassOver(path, PassedOver::FolderAgain, "a folder met before; not gone into again");
        } else {
            Visit(path, relativeFolder, facts.identity);
        }
    }

    void FoundFile(const std::string& path, const std::string& relativeFolder, const std::string& name,
                   const FileFacts& facts) {
        const TailReading tail = ReadEelTail(path.c_str());
        if (tail.kind == ProbeImage) {
            ++seen_;
            Take(path, relativeFolder, facts);
            messages_.Gathering(list_.pictures.size(), FolderOfPath(path));
        } else if (tail.kind == ProbeUnreadable && NamedEpl(name)) {
            // A palette's name: no picture is lost, and the picture it
            // colours says so when it is converted.
            messages_.PassedOverFile(path, "cannot open: " + SystemReason(tail.openError) + " (named as a palette)");
        } else if (tail.kind == ProbeUnreadable) {
            // It may be a picture: a loss to name, as cp and rsync do.
            Refuse(path, "cannot open: " + SystemReason(tail.openError));
        } else if (NamedEcg(name)) {
            PassOver(path, PassedOver::NotPicture, "not an ECG picture");
        }
    }

    const Options& options_;
    const FileIdentity* outputFolder_;
    Messages& messages_;
    std::set<FileIdentity> visited_;
    std::set<std::string> taken_;   // name and output, NUL between
    std::size_t seen_ = 0;          // pictures found in folders, taken before or not
    bool passedSubfolder_ = false;  // one was passed over for want of -r
    InputList list_;
};

const char* ExtensionOf(OutputFormat format) { return format == OutputFormat::Bmp ? ".bmp" : ".png"; }

}  // namespace

std::string OutputPathFor(const std::string& path, const std::string& relativeFolder, const Options& options) {
    if (!options.outputFile.empty()) return options.outputFile;
    const std::string folder =
        options.outputFolder.empty() ? FolderOfPath(path) : JoinPath(options.outputFolder, relativeFolder);
    const std::string name = WrittenName(path.substr(NameOffset(path)), options);
    return JoinPath(folder, WithExtension(name, ExtensionOf(options.format)));
}

InputList CollectInputs(const Options& options, const FileIdentity* outputFolder, Messages& messages) {
    Collector collector(options, outputFolder, messages);
    for (const std::string& path : options.inputs) collector.Named(path);
    return collector.Result();
}
