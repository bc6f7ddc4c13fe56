#include "container_pictures.h"

#include <memory>
#include <vector>

#include "container/container_walk.h"
#include "decode/held_file_source.h"
#include "entry_names.h"
#include "path_text.h"
#include "platform/ascii_case.h"
#include "system_text.h"

namespace {

bool NamedEpl(const std::string& name) {
    return name.size() >= 4 && SameNameIgnoringAsciiCase(name.c_str() + name.size() - 4, ".EPL");
}

const char* ExtensionOf(OutputFormat format) { return format == OutputFormat::Bmp ? ".bmp" : ".png"; }

// One container being walked: where its entries are named and written.
struct Level {
    std::shared_ptr<const ContainerPlace> place;
    std::string base;  // its output folder
    ContainerKind kind;
    std::size_t read = 0;  // entries read before any damage
};

class Conversion : public WalkVisitor {
public:
    Conversion(const Input& job, ContainerKind kind, ConversionRun& run) : run_(run) {
        levels_.push_back({job.container, job.output, kind});
    }

    // Whether any picture (or any entry named, refused or not) came.
    bool GaveAny() const { return gaveAny_; }
    bool PassedSubfolder() const { return passedSubfolder_; }

    void Picture(const WalkedFile& file, PictureSource& bytes, const WalkedPalette& palette) override {
        ++levels_.back().read;
        if (Passed(file)) return;
        gaveAny_ = true;
        const EntryName name = NameOfEntry(file.path, run_.options.utf8Names);
        const std::string shown = Shown(name);
        if (!name.problem.empty()) {
            Refuse(shown, name.problem);
            return;
        }
        const std::string output =
            JoinPath(JoinPath(levels_.back().base, name.writtenFolder),
                     WithExtension(name.writtenName, ExtensionOf(run_.options.format)));
        // The very same picture asked for twice (a container named twice).
        if (!run_.taken.insert(shown + '\0' + output).second) return;
        if (name.shiftJis) ++run_.shiftJisNames;
        const Input input{shown, output, file.size, levels_.back().place, file.index, file.path};
        ++run_.progressTotal;
        run_.messages.SayOnInterrupt(run_.tally.converted, run_.progressTotal - run_.progressDone,
                                     levels_.front().place->shown);
        run_.messages.Progress(++run_.progressDone, run_.progressTotal, shown);
        const GivenEntry given{bytes, palette};
        ConvertPicture(input, run_, &given);
    }

    void Palette(const WalkedFile&, PictureSource&) override { ++levels_.back().read; }
    void OtherFile(const WalkedFile&) override { ++levels_.back().read; }

    void NotPicture(const WalkedFile& file) override {
        ++levels_.back().read;
        if (Passed(file)) return;
        ++run_.tally.passedOver[static_cast<std::size_t>(PassedOver::NotPicture)];
        run_.messages.PassedOverFile(Shown(NameOfEntry(file.path, false)), "not an ECG picture");
    }

    void Refused(const WalkedFile& file, const std::string& reason) override {
        if (Passed(file)) return;
        gaveAny_ = true;
        const std::string shown = Shown(NameOfEntry(file.path, false));
        if (NamedEpl(file.path)) {
            // A palette's name: the picture it colours says so.
            run_.messages.PassedOverFile(shown, reason + " (named as a palette)");
            return;
        }
        Refuse(shown, reason);
    }

    void Damaged(const std::string& reason, unsigned, bool atRefused) override {
        const Level& level = levels_.back();
        run_.messages.Error(level.place->shown, ContainerDamageText(level.kind, reason, level.read > 0));
        // A cut entry named already is the one loss.
        if (!atRefused) {
            ++run_.tally.failed;
            ++run_.progressTotal;
            ++run_.progressDone;
        }
        gaveAny_ = true;
    }

    bool Enter(const WalkedFile& file, ContainerKind kind) override {
        ++levels_.back().read;
        if (!run_.options.recursive) {
            passedSubfolder_ = true;
            return false;
        }
        const EntryName name = NameOfEntry(file.path, run_.options.utf8Names);
        const std::string shown = Shown(name);
        if (!name.problem.empty()) {
            gaveAny_ = true;
            Refuse(shown, name.problem);
            return false;
        }
        const auto place = std::make_shared<const ContainerPlace>(
            ContainerPlace{levels_.front().place->file, true, file.index, shown, levels_.front().place->named});
        levels_.push_back({place, JoinPath(levels_.back().base, name.written), kind});
        return true;
    }

    void Leave(const WalkedFile&, ContainerKind) override { levels_.pop_back(); }

    void PassedOver(const WalkedFile& file, const std::string& reason) override {
        ++levels_.back().read;
        if (Passed(file)) return;
        ++run_.tally.passedOver[static_cast<std::size_t>(PassedOver::NestedTooDeep)];
        run_.messages.Warning(Shown(NameOfEntry(file.path, false)), "passed over: " + reason);
    }

private:
    // Without -r only the top level of the container named is taken.
    bool Passed(const WalkedFile& file) {
        if (run_.options.recursive || file.path.find('/') == std::string::npos) return false;
        passedSubfolder_ = true;
        return true;
    }

    std::string Shown(const EntryName& name) const { return JoinPath(levels_.back().place->shown, name.shown); }

    // A loss counts among the inputs, as a named file refused does.
    void Refuse(const std::string& shown, const std::string& problem) {
        run_.messages.Error(shown, problem);
        ++run_.tally.failed;
        ++run_.progressTotal;
        ++run_.progressDone;
    }

    ConversionRun& run_;
    std::vector<Level> levels_;
    bool gaveAny_ = false;
    bool passedSubfolder_ = false;
};

}  // namespace

void ConvertContainer(const Input& job, ConversionRun& run) {
    const ContainerPlace& place = *job.container;
    run.messages.Progress(run.progressDone, run.progressTotal, place.shown);
    HeldFileSource file(place.file.c_str());
    int error = 0;
    std::unique_ptr<Container> container = file.Open(error) ? OpenContainer(file) : nullptr;
    if (container == nullptr) {
        run.messages.Error(place.shown, error != 0 ? "cannot open: " + SystemReason(error)
                                                   : std::string("is no longer an archive or disk image"));
        ++run.tally.failed;
        return;
    }
    Conversion conversion(job, container->Kind(), run);
    WalkContainer(*container, conversion);
    file.Close();
    if (conversion.GaveAny()) return;
    run.messages.Warning(place.shown, conversion.PassedSubfolder() ? "no ECG picture in it (-r goes into its subfolders)"
                                                                   : "no ECG picture in it");
}
