// The home view's star field: a noise nebula behind 2,400 additive star sprites flying towards
// the camera, drawn with three.js into a canvas that fills its host element. It follows the
// pointer and the colour theme, pauses while the window is hidden, minimised or unfocused and
// releases everything (the WebGL context included) when stopped. Its still frame (reduced motion,
// software drawing) is drawn without it, in stillStarFrame.ts.
import {
  ACESFilmicToneMapping,
  AdditiveBlending,
  BufferAttribute,
  BufferGeometry,
  CanvasTexture,
  FogExp2,
  Mesh,
  PerspectiveCamera,
  PlaneGeometry,
  Points,
  PointsMaterial,
  Scene,
  ShaderMaterial,
  SRGBColorSpace,
  Texture,
  Vector2,
  WebGLRenderer,
} from 'three';
import { watchWindowActivity, windowActive } from '../../services/windowActivity';
import {
  BACKGROUND,
  CAMERA_FOV_DEGREES,
  CAMERA_Z,
  FOG_DENSITY,
  MAX_PIXEL_RATIO,
  NEBULA,
  NEBULA_HEIGHT,
  NEBULA_WIDTH,
  NEBULA_Z,
  STAR_DEPTH,
  STAR_SIZE,
  THEME_LOOK,
  spriteCanvas,
  starPositions,
  themeLook,
} from './starFieldLook';

export { STAR_COUNT, starPositions } from './starFieldLook';

export const MAX_TIME_STEP = 0.04;
/** The field idles on screen all day: at most 30 frames a second. */
export const MIN_FRAME_INTERVAL_MS = 1000 / 30 - 2;
const STAR_SPEED = 0.72;
const STAR_NEAR = 10;

/** Moves every star towards the viewer in place; one that passes z = 10 goes back by 180. */
export function advanceStars(positions: Float32Array, dt: number): void {
  const step = STAR_SPEED * dt;
  for (let z = 2; z < positions.length; z += 3) {
    let next = positions[z] + step;
    if (next > STAR_NEAR) next -= STAR_DEPTH;
    positions[z] = next;
  }
}

/** The pointer relative to the element, -1 … 1 across and down-up. */
export function pointerInElement(
  x: number,
  y: number,
  rect: { left: number; top: number; width: number; height: number },
): { px: number; py: number } {
  const width = rect.width || 1;
  const height = rect.height || 1;
  return { px: (2 * (x - rect.left)) / width - 1, py: 1 - (2 * (y - rect.top)) / height };
}

const NEBULA_VERTEX = /* glsl */ `
varying vec2 vUv;
void main() {
  vUv = uv;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
}`;

/** A number as a GLSL float literal. */
const glsl = (value: number) => (Number.isInteger(value) ? value.toFixed(1) : String(value));
const list = (values: readonly number[]) => values.map(glsl).join(', ');
const vec = (values: readonly number[]) => `vec${values.length}(${list(values)})`;

const N = NEBULA;

const NEBULA_FRAGMENT = /* glsl */ `
uniform float uTime;
uniform float uLight;
uniform vec2 uPointer;
varying vec2 vUv;

float hash(vec2 p) { return fract(sin(dot(p, ${vec(N.hashDot)})) * ${glsl(N.hashScale)}); }

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p) {
  float value = 0.0;
  float amplitude = ${glsl(N.amplitude)};
  mat2 turn = mat2(${list([N.turn.cos, N.turn.sin, -N.turn.sin, N.turn.cos])});
  for (int i = 0; i < ${N.octaves}; i++) {
    value += amplitude * noise(p);
    p = turn * p * ${glsl(N.octaveScale)} + ${glsl(N.octaveShift)};
    amplitude *= ${glsl(N.amplitudeGain)};
  }
  return value;
}

void main() {
  vec2 uv = vUv - 0.5;
  uv.x *= ${glsl(N.stretch)};
  uv += ${glsl(N.pointerShift)} * uPointer;
  float drift = ${glsl(N.drift)} * uTime;
  float base = fbm(uv * ${glsl(N.base.scale)} + ${vec(N.base.drift)} * drift);
  float detail = fbm(uv * ${glsl(N.detail.scale)} + ${vec(N.detail.drift)} * drift);
  float cloud = smoothstep(${glsl(N.cloud.edges[0])}, ${glsl(N.cloud.edges[1])},
                           ${glsl(N.cloud.weights[0])} * base + ${glsl(N.cloud.weights[1])} * detail);
  float dust = smoothstep(${glsl(N.dust.edges[0])}, ${glsl(N.dust.edges[1])},
                          fbm(uv * ${glsl(N.dust.scale)} + ${vec(N.dust.offset)}));
  float d = abs(uv.y + ${glsl(N.band.tilt)} * uv.x);
  float band = exp(${glsl(-N.band.falloff)} * d * d) * (${glsl(N.band.floor)} + ${glsl(N.band.weight)} * base);
  vec3 colour = mix(${vec(N.clearSky)}, ${vec(N.cloudColour)}, cloud);
  colour += ${vec(N.warmColour)} * band * (${glsl(N.bandDust.floor)} + ${glsl(N.bandDust.weight)} * dust);
  colour *= mix(${glsl(N.shade.dark)}, ${glsl(N.shade.light)}, uLight);
  float alpha = mix(${glsl(N.opacity.clear)}, ${glsl(N.opacity.cloud)}, cloud)
              * mix(${glsl(N.themeOpacity.dark)}, ${glsl(N.themeOpacity.light)}, uLight);
  gl_FragColor = vec4(colour, alpha);
  #include <tonemapping_fragment>
  #include <colorspace_fragment>
}`;

function spriteTexture(): Texture {
  const canvas = spriteCanvas();
  if (!canvas) return new Texture();
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  return texture;
}

export interface StarFieldOptions {
  random?: () => number;
  /** Called when the field stops animating because the web view draws it too slowly. */
  onStill?: () => void;
  /** Whether the window is in use; the field animates only while it is. */
  windowActive?: () => boolean;
  watchWindowActivity?: (onChange: (active: boolean) => void) => () => void;
}

/** Two windows of a second in a row below this rate, and the field stays still. */
export const MIN_FRAMES_PER_SECOND = 20;
const RATE_WINDOW_MS = 1000;

/**
 * Watches the frame rate in windows of a second: answers true once two windows in a row drew
 * fewer than MIN_FRAMES_PER_SECOND frames a second. `restart` (after a pause) opens a new window.
 */
export function frameRateWatch() {
  let start = -1;
  let frames = 0;
  let slowWindows = 0;
  return {
    restart: () => {
      start = -1;
      slowWindows = 0;
    },
    tooSlow: (now: number): boolean => {
      if (start < 0) {
        start = now;
        frames = 0;
        return false;
      }
      frames += 1;
      if (now - start < RATE_WINDOW_MS) return false;
      const slow = (frames * 1000) / (now - start) < MIN_FRAMES_PER_SECOND;
      slowWindows = slow ? slowWindows + 1 : 0;
      start = now;
      frames = 0;
      return slowWindows >= 2;
    },
  };
}

/**
 * Starts the field in `host`; answers the function that stops it. Throws when WebGL cannot be
 * had, leaving nothing behind.
 */
export function startStarField(
  host: HTMLElement,
  {
    random = Math.random,
    onStill,
    windowActive: active = windowActive,
    watchWindowActivity: watchActivity = watchWindowActivity,
  }: StarFieldOptions,
): () => void {
  const renderer = new WebGLRenderer({
    alpha: true,
    antialias: true,
    powerPreference: 'high-performance',
  });
  const canvas = renderer.domElement;
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO));
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.toneMapping = ACESFilmicToneMapping;
  renderer.setClearColor(BACKGROUND, 0);
  canvas.style.display = 'block';
  canvas.style.width = '100%';
  canvas.style.height = '100%';

  const scene = new Scene();
  scene.fog = new FogExp2(BACKGROUND, FOG_DENSITY);
  const camera = new PerspectiveCamera(CAMERA_FOV_DEGREES, 1, 0.1, 240);
  camera.position.set(0, 0, CAMERA_Z);

  const planeGeometry = new PlaneGeometry(NEBULA_WIDTH, NEBULA_HEIGHT);
  const uniforms = {
    uTime: { value: 0 },
    uLight: { value: 0 },
    uPointer: { value: new Vector2(0, 0) },
  };
  const nebulaMaterial = new ShaderMaterial({
    uniforms,
    vertexShader: NEBULA_VERTEX,
    fragmentShader: NEBULA_FRAGMENT,
    transparent: true,
    depthWrite: false,
  });
  const nebula = new Mesh(planeGeometry, nebulaMaterial);
  nebula.position.z = NEBULA_Z;
  scene.add(nebula);

  const { positions, colours } = starPositions(random);
  const starGeometry = new BufferGeometry();
  const positionAttribute = new BufferAttribute(positions, 3);
  starGeometry.setAttribute('position', positionAttribute);
  starGeometry.setAttribute('color', new BufferAttribute(colours, 3));
  const sprite = spriteTexture();
  const starMaterial = new PointsMaterial({
    size: STAR_SIZE,
    sizeAttenuation: true,
    vertexColors: true,
    map: sprite,
    transparent: true,
    opacity: THEME_LOOK.dark.starOpacity,
    alphaTest: 0.008,
    blending: AdditiveBlending,
    depthWrite: false,
  });
  const stars = new Points(starGeometry, starMaterial);
  stars.frustumCulled = false;
  scene.add(stars);

  host.appendChild(canvas);

  const pointer = { x: 0, y: 0 };
  const target = { x: 0, y: 0 };
  let frame = 0;
  let last = 0;
  let elapsed = 0;

  // Drawing waits for the shaders, which compile without blocking the page where the web view can.
  let ready = false;
  let stopped = false;
  const draw = () => {
    if (!ready) return;
    renderer.render(scene, camera);
  };
  const rate = frameRateWatch();
  // A field that stood still (too slow to fly) draws again after a resize or a theme change.
  let still = false;

  const applyTheme = () => {
    const look = themeLook(document.documentElement.getAttribute('data-theme'));
    uniforms.uLight.value = look.light;
    starMaterial.opacity = look.starOpacity;
    renderer.toneMappingExposure = look.exposure;
    if (still) draw();
  };

  const resize = () => {
    const width = Math.max(1, Math.floor(host.clientWidth));
    const height = Math.max(1, Math.floor(host.clientHeight));
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(1, height);
    camera.updateProjectionMatrix();
    if (still) draw();
  };

  const tick = (now: number) => {
    if (last !== 0 && now - last < MIN_FRAME_INTERVAL_MS) {
      frame = requestAnimationFrame(tick);
      return;
    }
    frame = 0;
    const dt = last === 0 ? 0 : Math.min(MAX_TIME_STEP, (now - last) / 1000);
    last = now;
    elapsed += dt;
    advanceStars(positions, dt);
    positionAttribute.needsUpdate = true;
    camera.position.x += (target.x - camera.position.x) * 0.035;
    camera.position.y += (target.y - camera.position.y) * 0.035;
    camera.lookAt(0.5 * pointer.x, 0.32 * pointer.y, -36);
    uniforms.uTime.value = elapsed;
    const eased = uniforms.uPointer.value;
    eased.x += (pointer.x - eased.x) * 0.018;
    eased.y += (pointer.y - eased.y) * 0.018;
    draw();
    if (rate.tooSlow(now)) {
      // Software drawing that cannot keep up costs a whole core for a slide show: keep the frame.
      still = true;
      window.removeEventListener('pointermove', onPointer);
      onStill?.();
      return;
    }
    frame = requestAnimationFrame(tick);
  };

  const onPointer = (event: PointerEvent) => {
    const { px, py } = pointerInElement(event.clientX, event.clientY, host.getBoundingClientRect());
    pointer.x = px;
    pointer.y = py;
    target.x = 1.9 * px;
    target.y = 1.15 * py;
  };

  // A window out of use draws nothing; the clock restarts when it is back.
  const onActivity = (isActive: boolean) => {
    if (!isActive) {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
    } else if (!frame && !still && !stopped) {
      last = 0;
      rate.restart();
      frame = requestAnimationFrame(tick);
    }
  };
  let stopWatching: (() => void) | null = null;

  const onContextLost = (event: Event) => {
    event.preventDefault();
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
  };

  const resizeObserver = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(resize);
  resizeObserver?.observe(host);
  const themeObserver = new MutationObserver(applyTheme);
  themeObserver.observe(document.documentElement, {
    attributes: true,
    attributeFilter: ['data-theme'],
  });
  canvas.addEventListener('webglcontextlost', onContextLost);

  camera.lookAt(0, 0, -36);
  resize();
  applyTheme();
  const begin = () => {
    if (stopped) return;
    ready = true;
    window.addEventListener('pointermove', onPointer, { passive: true });
    stopWatching = watchActivity(onActivity);
    if (active()) frame = requestAnimationFrame(tick);
  };
  renderer.compileAsync(scene, camera).then(begin, begin);

  return () => {
    stopped = true;
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    window.removeEventListener('pointermove', onPointer);
    stopWatching?.();
    canvas.removeEventListener('webglcontextlost', onContextLost);
    resizeObserver?.disconnect();
    themeObserver.disconnect();
    planeGeometry.dispose();
    nebulaMaterial.dispose();
    starGeometry.dispose();
    starMaterial.dispose();
    sprite.dispose();
    renderer.dispose();
    renderer.forceContextLoss();
    canvas.remove();
  };
}
