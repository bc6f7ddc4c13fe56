#include "input_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "eel/probe.h"
#include "path_text.h"
#include "system_text.h"

namespace {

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

    void Take(const std::string& path, const std::string& relativeFolder, const FileFacts& facts) {
        if (!list_.identities.insert(facts.identity).second) return;  // reached before
        list_.pictures.push_back({path, OutputPathFor(path, relativeFolder, options_), facts.size});
    }

    // A folder named on the command line: said so when it gave nothing.
    void VisitNamed(const std::string& folder, const FileIdentity& identity) {
        if (visited_.count(identity) != 0) return;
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
        if (facts.kind == FileKind::Folder) {
            // The output folder may lie inside the tree; it is never read.
            const bool isOutput = outputFolder_ != nullptr && facts.identity == *outputFolder_;
            if (options_.recursive && !isOutput) Visit(path, JoinPath(relativeFolder, name), facts.identity);
            passedSubfolder_ = passedSubfolder_ || !options_.recursive;
        } else if (facts.kind == FileKind::Regular) {
            const TailReading tail = ReadEelTail(path.c_str());
            if (tail.kind == ProbeImage) {
                ++seen_;
                Take(path, relativeFolder, facts);
                messages_.Gathering(list_.pictures.size(), FolderOfPath(path));
            } else if (tail.kind == ProbeUnreadable) {
                Refuse(path, "cannot open: " + SystemReason(tail.openError));
            }
        } else if (facts.kind == FileKind::Missing && facts.error != ENOENT) {
            // Gone since it was listed is no loss; a name listed that the
            // system cannot take (too long for Windows' calls) is.
            Refuse(path, "cannot open: " + SystemReason(facts.error));
        }
    }

    const Options& options_;
    const FileIdentity* outputFolder_;
    Messages& messages_;
    std::set<FileIdentity> visited_;
    std::size_t seen_ = 0;          // pictures found in folders, taken before or not
    bool passedSubfolder_ = false;  // one was passed over for want of -r
    InputList list_;
};

const char* ExtensionOf(OutputFormat format) { return format == OutputFormat::Bmp ? ".bmp" : ".png"; }

}  // namespace

std::string OutputPathFor(const std::string& path, const std::string& relativeFolder, const Options& options) {
    if (!options.outputFile.empty()) return options.outputFile;
    const std::string folder = options.outputFolder.empty() ? "" : JoinPath(options.outputFolder, relativeFolder);
    return OutputNameFor(path, folder, ExtensionOf(options.format));
}

InputList CollectInputs(const Options& options, const FileIdentity* outputFolder, Messages& messages) {
    Collector collector(options, outputFolder, messages);
    for (const std::string& path : options.inputs) collector.Named(path);
    return collector.Result();
}
