#include "disk_damage.h"

const char* DiskDamageText(DiskDamage damage) {
    switch (damage) {
    case DiskDamage::None: return "no damage";
    case DiskDamage::ClusterOutsideDisk: return "a cluster outside the disk";
    case DiskDamage::FreeClusterInChain: return "a free cluster in the cluster chain";
    case DiskDamage::ChainLoops: return "the cluster chain loops";
    case DiskDamage::ChainTooLong: return "the cluster chain is longer than the size";
    case DiskDamage::ChainTooShort: return "the cluster chain is shorter than the size";
    case DiskDamage::NotInImage: return "the data lies past the end of the image";
    case DiskDamage::Unreadable: return "the image cannot be read";
    case DiskDamage::TooDeep: return "folders nested too deep";
    case DiskDamage::CrossLinked: return "its clusters are another file's too (cross-linked)";
    }
    return "damaged";
}
