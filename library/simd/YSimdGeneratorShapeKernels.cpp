#include "simd/YSimdGeneratorShapeKernels.h"

Y_SIMD_KERNEL_ENTRY(VecShapeSkew, &YSimdSse2::VecShapeSkew, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeBend, &YSimdSse2::VecShapeBend, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSqueeze, &YSimdSse2::VecShapeSqueeze, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMultiply, &YSimdSse2::VecShapeMultiply, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMultiplyFaded, &YSimdSse2::VecShapeMultiplyFaded, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMultiplyWindowed, &YSimdSse2::VecShapeMultiplyWindowed, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSineRing, &YSimdSse2::VecShapeSineRing, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeAccelerate, &YSimdSse2::VecShapeAccelerate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeAccelerateFaded, &YSimdSse2::VecShapeAccelerateFaded, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeAccelerateWindowed, &YSimdSse2::VecShapeAccelerateWindowed, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSCurve, &YSimdSse2::VecShapeSCurve, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapePhaseShift, &YSimdSse2::VecShapePhaseShift, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeFullSkew, &YSimdSse2::VecShapeFullSkew, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMirrorSkew, &YSimdSse2::VecShapeMirrorSkew, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMirrorBend, &YSimdSse2::VecShapeMirrorBend, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMirrorAfter, &YSimdSse2::VecShapeMirrorAfter, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeMorphReverse, &YSimdSse2::VecShapeMorphReverse, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeInvertAfter, &YSimdSse2::VecShapeInvertAfter, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeFlipAbove, &YSimdSse2::VecShapeFlipAbove, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeFloor, &YSimdSse2::VecShapeFloor, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeGate, &YSimdSse2::VecShapeGate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapePowerAmplitude, &YSimdSse2::VecShapePowerAmplitude, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSteps, &YSimdSse2::VecShapeSteps, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeRingShifted, &YSimdSse2::VecShapeRingShifted, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeRingReverse, &YSimdSse2::VecShapeRingReverse, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSelfShape, &YSimdSse2::VecShapeSelfShape, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSelfShapeTwice, &YSimdSse2::VecShapeSelfShapeTwice, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSelfModulate, &YSimdSse2::VecShapeSelfModulate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecShapeSelfModulateTwice, &YSimdSse2::VecShapeSelfModulateTwice, nullptr, nullptr);

YSimdKernelEntry<YSimdKernelTable::VecShapeFunction>* YSimdKernelTable::ShapeKernel(int32_t type)
{
    static YSimdKernelEntry<VecShapeFunction>* const kByType[] = {
        &VecShapeSkew,
        &VecShapeBend,
        &VecShapeSqueeze,
        &VecShapeMultiply,
        &VecShapeMultiplyFaded,
        &VecShapeMultiplyWindowed,
        &VecShapeSineRing,
        &VecShapeAccelerate,
        &VecShapeAccelerateFaded,
        &VecShapeAccelerateWindowed,
        &VecShapeSCurve,
        &VecShapePhaseShift,
        &VecShapeFullSkew,
        &VecShapeMirrorSkew,
        &VecShapeMirrorBend,
        &VecShapeMirrorAfter,
        &VecShapeMorphReverse,
        &VecShapeInvertAfter,
        &VecShapeFlipAbove,
        &VecShapeFloor,
        &VecShapeGate,
        &VecShapePowerAmplitude,
        &VecShapeSteps,
        &VecShapeRingShifted,
        &VecShapeRingReverse,
        &VecShapeSelfShape,
        &VecShapeSelfShapeTwice,
        &VecShapeSelfModulate,
        &VecShapeSelfModulateTwice,
    };
    return type >= 1 && type <= 29 ? kByType[type - 1] : nullptr;
}
