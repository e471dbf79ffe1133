import { useCallback, useEffect, useRef, useState } from 'react';
import SignaturePadEngine from 'signature_pad';
import { Button } from '@/core/ui';

/**
 * A drawing surface for a signature. It reports a PNG data address once a stroke ends and ''
 * when it holds nothing (after "Clear"). A resize that changes its width or pixel ratio redraws
 * the strokes into the new buffer and reports the redrawn image; one that changes only the
 * window's height (a phone's address bar) leaves it alone. A dot (a press without movement)
 * counts as drawn.
 */
export default function SignaturePad({
  onChange,
  label,
  width = 400,
  height = 150,
  penColor = '#111',
  penWidth = 2,
  responsive = false,
}: {
  onChange: (dataUrl: string) => void;
  label: string;
  width?: number;
  height?: number;
  penColor?: string;
  penWidth?: number;
  /** Fill the width of its container (at most `width`) at the screen's pixel ratio. */
  responsive?: boolean;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const pad = useRef<SignaturePadEngine | null>(null);
  const [drawn, setDrawn] = useState(false);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  const emptied = useCallback(() => {
    setDrawn(false);
    onChangeRef.current('');
  }, []);

  useEffect(() => {
    const surface = canvas.current;
    if (!surface) return undefined;
    const engine = new SignaturePadEngine(surface, {
      penColor,
      minWidth: penWidth * 0.6,
      maxWidth: penWidth * 1.2,
      dotSize: 1.2,
      backgroundColor: 'rgba(255,255,255,0)',
    });
    pad.current = engine;
    const ended = () => {
      if (engine.isEmpty()) return emptied();
      setDrawn(true);
      onChangeRef.current(engine.toDataURL('image/png'));
    };
    engine.addEventListener('endStroke', ended);
    let shown = { width: 0, ratio: 0 };
    const size = () => {
      const ratio = responsive ? Math.max(window.devicePixelRatio || 1, 1) : 1;
      const shownWidth = responsive ? Math.min(surface.parentElement?.clientWidth || width, width) : width;
      if (shownWidth === shown.width && ratio === shown.ratio) return;
      // Resizing the pixel buffer wipes it: keep the strokes and draw them again.
      const strokes = engine.isEmpty() ? null : engine.toData();
      surface.style.width = `${shownWidth}px`;
      surface.style.height = `${height}px`;
      surface.width = shownWidth * ratio;
      surface.height = height * ratio;
      surface.getContext('2d')?.scale(ratio, ratio);
      engine.clear();
      if (strokes) {
        engine.fromData(strokes);
        onChangeRef.current(engine.toDataURL('image/png'));
      } else if (!shown.width) {
        emptied();
      }
      shown = { width: shownWidth, ratio };
    };
    size();
    if (responsive) window.addEventListener('resize', size);
    return () => {
      engine.removeEventListener('endStroke', ended);
      engine.off();
      if (responsive) window.removeEventListener('resize', size);
    };
  }, [emptied, height, penColor, penWidth, responsive, width]);

  const clear = () => {
    pad.current?.clear();
    emptied();
  };

  return (
    <div className="space-y-2">
      <div
        className={`relative rounded-md border border-border bg-white ${responsive ? 'block w-full' : 'inline-block max-w-full'}`}
        style={responsive ? { maxWidth: width + 2 } : undefined}
      >
        <canvas ref={canvas} role="img" aria-label={label} className="block touch-none" />
        {!drawn ? (
          <span className="pointer-events-none absolute left-3 top-2 text-xs text-gray-600" aria-hidden="true">
            Sign here
          </span>
        ) : null}
      </div>
      <div>
        <Button type="button" variant="outline" size="sm" onClick={clear}>
          Clear
        </Button>
      </div>
    </div>
  );
}
