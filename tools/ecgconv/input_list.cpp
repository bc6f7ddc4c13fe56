#include "input_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "decode/held_file_source.h"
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

const char* ExtensionOf(OutputFormat format) { return format == OutputFormat::Bmp ? ".bmp" : ".png"; }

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
                if (!NamedContainer(path, facts)) Take(path, "", facts);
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
        list_.pictures.push_back({path, std::move(output), facts.size, nullptr, 0, std::string()});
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
            static const char kUntakeable[] = "cannot open: the system's file calls cannot take its name";
            // A palette's name loses no picture, as an unreadable palette does not.
            if (NamedEpl(name)) {
                messages_.PassedOverFile(JoinPath(folder, name), std::string(kUntakeable) + " (named as a palette)");
            } else {
                Refuse(JoinPath(folder, name), kUntakeable);
            }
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
        } else if (tail.kind == ProbeOther && FoundContainer(path, relativeFolder, name, facts)) {
            return;
        } else if (NamedEcg(name)) {
            PassOver(path, PassedOver::NotPicture, "not an ECG picture");
        }
    }

    // A file named that is an archive or a disk image: a folder of its own.
    bool NamedContainer(const std::string& path, const FileFacts& facts) {
        const ContainerKind* kind = ContainerIn(path);
        // Not one, or unreadable: the conversion says what it is.
        if (kind == nullptr) return false;
        if (!options_.outputFile.empty()) {
            Refuse(path, std::string("is ") + ContainerKindText(*kind) + "; --output names the output of one picture");
            return true;
        }
        TakeContainer(path, options_.outputFolder.empty() ? path + ".d" : options_.outputFolder, facts,
                      !options_.outputFolder.empty());
        return true;
    }

    // A file of a folder that may be an archive or a disk image: a
    // subfolder named as the whole file, entered with -r.
    bool FoundContainer(const std::string& path, const std::string& relativeFolder, const std::string& name,
                        const FileFacts& facts) {
        if (ContainerIn(path) == nullptr) return false;
        if (!options_.recursive) {
            // Told from its first header, not listed: it is not gone into.
            passedSubfolder_ = true;
            messages_.PassedOverFile(path, "an archive or disk image; -r goes into it");
            return true;
        }
        std::string base = options_.outputFolder.empty()
                               ? path + ".d"
                               : JoinPath(options_.outputFolder, JoinPath(relativeFolder, WrittenName(name, options_)));
        // Mirrored into the folder it lies in (-o . .): never into itself.
        const FileFacts there = ExamineFile(base);
        if (there.kind == FileKind::Regular && there.identity == facts.identity) base += ".d";
        TakeContainer(path, base, facts);
        return true;
    }

    // The kind of container the file `path` is, told from its first
    // header or its file system's layout; null when it is none.
    const ContainerKind* ContainerIn(const std::string& path) {
        // An archive is looked into: the progress line names it meanwhile.
        messages_.Gathering(list_.pictures.size(), path);
        HeldFileSource file(path.c_str());
        int error = 0;
        if (!file.Open(error)) return nullptr;
        std::unique_ptr<Container> container = OpenContainer(file);
        if (container == nullptr) return nullptr;
        kind_ = container->Kind();
        return &kind_;
    }

    // Its pictures are converted as the container is walked, once.
    void TakeContainer(const std::string& path, const std::string& base, const FileFacts& facts,
                       bool named = false) {
        list_.identities.insert(facts.identity);
        ++seen_;
        if (!taken_.insert(path + '\0' + base).second) return;
        Input job{path, base, facts.size,
                  std::make_shared<const ContainerPlace>(ContainerPlace{path, false, 0, path, named}), 0,
                  std::string()};
        job.wholeContainer = true;
        list_.pictures.push_back(std::move(job));
        ++list_.containers;
    }

    const Options& options_;
    const FileIdentity* outputFolder_;
    Messages& messages_;
    std::set<FileIdentity> visited_;
    std::set<std::string> taken_;   // name and output, NUL between
    std::size_t seen_ = 0;          // pictures found in folders, taken before or not
    bool passedSubfolder_ = false;  // one was passed over for want of -r
    ContainerKind kind_ = ContainerKind::DiskImage;  // the last ContainerIn found
    InputList list_;
};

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
