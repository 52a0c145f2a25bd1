// The flying energy star over the inspiration page's home view: it crosses the view, pauses
// under the pointer, and opens the tip dialog when caught. Under reduced motion, and where the web
// view draws in software, it stands still.
import { useEffect, useState, type CSSProperties } from 'react';
import { drawsInSoftware } from '../../bridge/shellBridge';
import { starFlight, type StarFlight } from './starFlight';
import { tipStore } from './tipStore';
import './supportStar.css';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(REDUCED_MOTION).matches;
}

export interface SupportStarProps {
  /** Opens the tip dialog; the shell's callback. */
  onOpenTip?: () => void;
  /** Told whether the hint shows (the home view's centre column sits 16 px lower meanwhile). */
  onHintChange?: (shown: boolean) => void;
  random?: () => number;
}

export function SupportStar({
  onOpenTip = tipStore.openDialog,
  onHintChange,
  random = Math.random,
}: SupportStarProps) {
  const [flight, setFlight] = useState<StarFlight>(() => starFlight(0, random));
  const [hint, setHint] = useState(true);
  const software = drawsInSoftware();
  const [still, setStill] = useState(() => software || prefersReducedMotion());

  useEffect(() => {
    if (software || typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(REDUCED_MOTION);
    const follow = () => setStill(query.matches);
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, [software]);

  useEffect(() => {
    onHintChange?.(hint);
  }, [hint, onHintChange]);

  const catchStar = () => {
    setHint(false);
    onOpenTip();
  };

  const style = {
    '--star-dx': `${flight.dx}vw`,
    '--star-dy': `${flight.dy}vh`,
    '--star-scale': flight.endScale,
    '--star-angle': `${flight.angle}deg`,
    animationDuration: `${flight.durationS}s`,
    animationDelay: `${flight.delayS}s`,
  } as CSSProperties;

  return (
    <div className={still ? 'support-star-layer support-star-still' : 'support-star-layer'}>
      {hint && (
        <div className="support-star-hint">
          <span className="support-star-hint-icon" aria-hidden="true">
            ✦
          </span>
          <span>留意从远处飞来的能量星，点击它会有惊喜</span>
          <button
            type="button"
            title="关闭"
            aria-label="关闭能量星提示"
            onClick={() => setHint(false)}
          >
            ×
          </button>
        </div>
      )}
      <button
        key={flight.number}
        type="button"
        className="support-star"
        data-star={flight.number}
        title="捕捉能量星"
        aria-label="发现一颗能量星，打开随机打赏页"
        style={still ? undefined : style}
        onAnimationEnd={(event) => {
          if (event.target === event.currentTarget)
            setFlight(starFlight(flight.number + 1, random));
        }}
        onClick={catchStar}
      >
        <span className="support-star-trail support-star-trail-long" aria-hidden="true" />
        <span className="support-star-trail support-star-trail-short" aria-hidden="true" />
        <span className="support-star-core" aria-hidden="true">
          ✦
        </span>
        <span className="support-star-label" aria-hidden="true">
          捕捉能量星
        </span>
      </button>
    </div>
  );
}
