import { useEffect, useRef } from 'react';
import { makeStars, pixelRatio, starDot } from './starfield';

/** The star field of the onboarding's art side; one unmoving frame when `still`. */
export function StarfieldCanvas({ still }: { still: boolean }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return undefined;
    const stars = makeStars();
    const ratio = pixelRatio(window.devicePixelRatio);
    let frame = 0;

    function draw(time: number) {
      if (!canvas || !context) return;
      // Setting the size clears the canvas.
      canvas.width = Math.round(canvas.clientWidth * ratio);
      canvas.height = Math.round(canvas.clientHeight * ratio);
      for (const star of stars) {
        const dot = starDot(star, time, still, canvas.width, canvas.height, ratio);
        context.fillStyle = dot.color;
        context.beginPath();
        context.arc(dot.x, dot.y, dot.radius, 0, Math.PI * 2);
        context.fill();
      }
      if (!still) frame = requestAnimationFrame(draw);
    }

    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [still]);

  return <canvas ref={canvasRef} className="starfield" aria-hidden="true" />;
}
