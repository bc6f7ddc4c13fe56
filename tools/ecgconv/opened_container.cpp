#include "opened_container.h"

#include <utility>

#include "system_text.h"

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
        opened->opened_ = opened->container_.get();
        return opened->container_ != nullptr ? std::move(opened) : nullptr;
    }
    opened->outer_ = OpenContainer(opened->file_);
    if (opened->outer_ == nullptr) {
        problem = "is no longer an archive or disk image";
        return nullptr;
    }
    return opened->Nested(*opened->outer_, problem) ? std::move(opened) : nullptr;
}

bool OpenedContainer::Nested(Container& outer, std::string& problem) {
    const NestedOpen result = OpenNestedContainer(outer, place_->entry, nested_);
    if (result != NestedOpen::Opened) {
        problem = NestedOpenText(result);
        return false;
    }
    opened_ = &nested_->Inner();
    return true;
}
