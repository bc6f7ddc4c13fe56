#include "input_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "entry_names.h"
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
        } else if (tail.kind == ProbeOther && FoundContainer(path, relativeFolder, name, facts)) {
            return;
        } else if (NamedEcg(name)) {
            PassOver(path, PassedOver::NotPicture, "not an ECG picture");
        }
    }

    // A file named that is an archive or a disk image: a folder of its own.
    bool NamedContainer(const std::string& path, const FileFacts& facts) {
        const auto place = std::make_shared<const ContainerPlace>(ContainerPlace{path, false, 0, path});
        // An archive is read whole to be listed: the progress line names it meanwhile.
        messages_.Gathering(list_.pictures.size(), path);
        std::string problem;
        std::unique_ptr<OpenedContainer> opened = OpenedContainer::Open(place, problem);
        // Not one, or unreadable: the conversion says what it is.
        if (opened == nullptr) return false;
        if (!options_.outputFile.empty()) {
            Refuse(path, std::string("is ") + ContainerKindText(opened->Get().Kind()) +
                             "; --output names the output of one picture");
            return true;
        }
        list_.identities.insert(facts.identity);
        const std::size_t before = seen_ + list_.refused;
        passedSubfolder_ = false;
        VisitContainer(place, opened->Get(), options_.outputFolder.empty() ? path + ".d" : options_.outputFolder);
        if (seen_ + list_.refused == before) {
            messages_.Warning(path, passedSubfolder_ ? "no ECG picture in it (-r goes into its subfolders)"
                                                     : "no ECG picture in it");
        }
        return true;
    }

    // A file of a folder that may be an archive or a disk image: a
    // subfolder named as the whole file, entered with -r.
    bool FoundContainer(const std::string& path, const std::string& relativeFolder, const std::string& name,
                        const FileFacts& facts) {
        const auto place = std::make_shared<const ContainerPlace>(ContainerPlace{path, false, 0, path});
        if (!options_.recursive) {
            // Told from its first header, not listed: it is not gone into.
            HeldFileSource file(path.c_str());
            int error = 0;
            if (!file.Open(error) || !IsContainer(file)) return false;
            passedSubfolder_ = true;
            messages_.PassedOverFile(path, "an archive or disk image; -r goes into it");
            return true;
        }
        // An archive is read whole to be listed: the progress line names it meanwhile.
        messages_.Gathering(list_.pictures.size(), path);
        std::string problem;
        std::unique_ptr<OpenedContainer> opened = OpenedContainer::Open(place, problem);
        if (opened == nullptr) return false;
        list_.identities.insert(facts.identity);
        const std::string base = options_.outputFolder.empty()
                                     ? path + ".d"
                                     : JoinPath(options_.outputFolder,
                                                JoinPath(relativeFolder, WrittenName(name, options_)));
        VisitContainer(place, opened->Get(), base);
        return true;
    }

    // Every entry of the container at `place` in its order, as the files
    // of a folder whose output folder is `base`: its top level only
    // without -r. Its damage is named after the entries it gave.
    void VisitContainer(const std::shared_ptr<const ContainerPlace>& place, Container& container,
                        const std::string& base) {
        messages_.Gathering(list_.pictures.size(), place->shown);
        const std::vector<ContainerEntry>& entries = container.Entries();
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const ContainerEntry& entry = entries[index];
            if (!options_.recursive && (entry.folder || entry.path.find('/') != std::string::npos)) {
                passedSubfolder_ = true;
                continue;
            }
            if (entry.folder) continue;
            const EntryName name = NameOfEntry(entry.path, options_.utf8Names);
            const std::string shown = JoinPath(place->shown, name.shown);
            messages_.Gathering(list_.pictures.size(), FolderOfPath(shown));
            if (!entry.problem.empty() && NamedEpl(entry.path)) {
                // A palette's name: the picture it colours says so.
                messages_.PassedOverFile(shown, entry.problem + " (named as a palette)");
            } else if (!entry.problem.empty()) {
                Refuse(shown, entry.problem);
            }
            if (!entry.problem.empty()) continue;
            FoundEntry({place, container, index, name, shown, base});
        }
        if (!container.Damage().empty()) {
            Refuse(place->shown, std::string("damaged (") + ContainerKindText(container.Kind()) + "): " +
                                     container.Damage() + "; the entries before the damage are read");
        }
    }

    struct EntryFound {
        const std::shared_ptr<const ContainerPlace>& place;
        Container& container;
        std::size_t index;
        const EntryName& name;
        const std::string& shown;
        const std::string& base;
    };

    // An entry: a picture by its tail whatever its name, a container
    // entered once, or passed over.
    void FoundEntry(const EntryFound& found) {
        auto source = found.container.OpenFile(found.index);
        int error = 0;
        if (source == nullptr || !source->Open(error)) {
            Refuse(found.shown, "cannot open: " + SystemReason(error != 0 ? error : EIO));
            return;
        }
        const TailReading tail = ReadTailOf(*source);
        const bool inner = tail.kind == ProbeOther && IsContainer(*source);
        source->Close();
        if (tail.kind == ProbeImage) {
            TakeEntry(found);
        } else if (inner) {
            FoundNested(found);
        } else if (NamedEcg(found.name.writtenName.empty() ? found.shown : found.name.writtenName)) {
            PassOver(found.shown, PassedOver::NotPicture, "not an ECG picture");
        }
    }

    void TakeEntry(const EntryFound& found) {
        ++seen_;
        if (!found.name.problem.empty()) {
            Refuse(found.shown, found.name.problem);
            return;
        }
        std::string output = options_.outputFile;
        if (output.empty()) {
            const std::string name = WithExtension(found.name.writtenName, ExtensionOf(options_.format));
            output = JoinPath(JoinPath(found.base, found.name.writtenFolder), name);
        }
        if (!taken_.insert(found.shown + '\0' + output).second) return;
        if (found.name.shiftJis) ++list_.shiftJisNames;
        const ContainerEntry& entry = found.container.Entries()[found.index];
        list_.pictures.push_back({found.shown, std::move(output), entry.size, found.place, found.index, entry.path});
        messages_.Gathering(list_.pictures.size(), FolderOfPath(found.shown));
    }

    // A container inside a container: entered once, as a subfolder (so
    // with -r only); one inside that is named and passed over.
    void FoundNested(const EntryFound& found) {
        if (!options_.recursive) {
            passedSubfolder_ = true;
            return;
        }
        if (found.place->nested) {
            ++list_.passedOver[static_cast<std::size_t>(PassedOver::NestedTooDeep)];
            // Opened only to say what it is, in the page's words too.
            std::unique_ptr<NestedContainer> deeper;
            const bool known = OpenNestedContainer(found.container, found.index, deeper) == NestedOpen::Opened;
            const std::string what = known ? ContainerKindText(deeper->Inner().Kind()) : "an archive or disk image";
            messages_.Warning(found.shown, "passed over: " + what +
                                               " inside a container inside another; only one level is entered");
            return;
        }
        if (!found.name.problem.empty()) {
            Refuse(found.shown, found.name.problem);
            return;
        }
        const auto place = std::make_shared<const ContainerPlace>(
            ContainerPlace{found.place->file, true, found.index, found.shown});
        std::string problem;
        std::unique_ptr<OpenedContainer> opened = OpenedContainer::Open(place, problem, &found.container);
        if (opened == nullptr) {
            Refuse(found.shown, problem);
            return;
        }
        VisitContainer(place, opened->Get(), JoinPath(found.base, found.name.written));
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
