// Blends a rectangle of SrcTex, whose alpha is straight, into DstTex, which keeps its own alpha.
// A listing, because the build's HLSL compiler knows no thread ids.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[2]                   // BlendRect: [0].xy srcOffset, [0].zw dstOffset, [1].xy size
dcl_resource_texture2d t0                   // SrcTex, of float4
dcl_uav_typed_texture2d u0                  // DstTex, of float4
dcl_input vThreadID.xy
dcl_temps 3
dcl_thread_group 16, 16, 1

ult r0.xy, vThreadID.xyxx, cb0[1].xyxx      // the last groups overhang the rectangle
and r0.x, r0.y, r0.x
if_nz r0.x
    iadd r0.xy, vThreadID.xyxx, cb0[0].xyxx
    mov r0.zw, l(0)                         // mip 0
    ld r0.xyzw, r0.xyzw, t0.xyzw            // s
    iadd r1.xyzw, vThreadID.xyyy, cb0[0].zwww
    ld_uav_typed r2.xyzw, r1.xyzw, u0.xyzw  // d

    mul r0.xyz, r0.xyzx, r0.wwww
    add r0.w, -r0.w, l(1.0)
    mad r2.xyz, r2.xyzx, r0.wwww, r0.xyzx   // d.rgb * (1 - s.a) + s.rgb * s.a
    store_uav_typed u0.xyzw, r1.xyzw, r2.xyzw
endif
ret
