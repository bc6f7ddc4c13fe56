#include "opened_container.h"

#include <cerrno>
#include <utility>

#include "system_text.h"

namespace {

// The whole of an entry, read forward; false (with `problem`) when it is
// larger than may be held or cannot be read whole.
bool HoldEntry(Container& container, std::size_t index, std::vector<std::uint8_t>& bytes, std::string& problem) {
    auto source = container.OpenFile(index);
    int error = 0;
    std::uint64_t size = 0;
    if (source == nullptr || !source->Open(error) || !source->Size(size)) {
        problem = "cannot open: " + SystemReason(error != 0 ? error : EIO);
        return false;
    }
    if (size > kMostNestedBytes) {
        source->Close();
        problem = "larger than " + std::to_string(kMostNestedBytes >> 20) + " MiB inside its container; not entered";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t read = source->ReadAt(got, bytes.data() + got, bytes.size() - got);
        if (read == 0) break;
        got += read;
    }
    source->Close();
    if (got == bytes.size()) return true;
    problem = "cannot be read whole inside its container";
    return false;
}

}  // namespace

OpenedContainer::OpenedContainer(std::shared_ptr<const ContainerPlace> place)
    : place_(std::move(place)), file_(place_->file.c_str()) {}

std::unique_ptr<OpenedContainer> OpenedContainer::Open(std::shared_ptr<const ContainerPlace> place,
                                                       std::string& problem, Container* outer) {
    problem.clear();
    std::unique_ptr<OpenedContainer> opened(new OpenedContainer(std::move(place)));
    if (outer != nullptr && opened->place_->nested) return opened->Nested(*outer, problem) ? std::move(opened) : nullptr;
    int error = 0;
    if (!opened->file_.Open(error)) {
        problem = "cannot open: " + SystemReason(error);
        return nullptr;
    }
    if (!opened->place_->nested) {
        opened->container_ = OpenContainer(opened->file_);
        return opened->container_ != nullptr ? std::move(opened) : nullptr;
    }
    opened->outer_ = OpenContainer(opened->file_);
    if (opened->outer_ == nullptr) {
        problem = "is no longer a container";
        return nullptr;
    }
    return opened->Nested(*opened->outer_, problem) ? std::move(opened) : nullptr;
}

bool OpenedContainer::Nested(Container& outer, std::string& problem) {
    if (!HoldEntry(outer, place_->entry, held_, problem)) return false;
    heldBytes_.reset(new MemoryBytes(held_.data(), held_.size()));
    container_ = OpenContainer(*heldBytes_);
    return container_ != nullptr;
}

bool IsContainer(ByteSource& source, ContainerKind& kind) {
    const std::unique_ptr<Container> container = OpenContainer(source);
    if (container == nullptr) return false;
    kind = container->Kind();
    return true;
}
