// The 2D map's text in the page's theme. The 2D library draws labels on a
// canvas, so the theme's colours are read off the page and handed to it; its
// own highlight box is white whatever the theme, so the box is drawn here.
import { drawDiscNodeLabel, type NodeHoverDrawingFunction } from 'sigma/rendering';

export interface FlatLook {
  labelColor: { color: string };
  labelFont: string;
  /** The box behind a highlighted star's label, and its edge. */
  boxFill: string;
  boxEdge: string;
}

export function flatLook(el: HTMLElement): FlatLook {
  const style = getComputedStyle(el);
  const token = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    labelColor: { color: token('--text', '#f2f4ff') },
    labelFont: token('--font-body', 'system-ui, sans-serif'),
    boxFill: token('--surface-2', '#10121a'),
    boxEdge: token('--border', '#22263a'),
  };
}

const PADDING = 3;
/** Where the 2D library puts a label: this far right of its star's edge. */
const LABEL_GAP = 3;

/** A highlighted star: a rounded box in the theme's surface colour around the star and its label, then the label. */
export function themedHover(look: () => FlatLook): NodeHoverDrawingFunction {
  return (context, data, settings) => {
    const { boxFill, boxEdge } = look();
    context.font = `${settings.labelWeight} ${settings.labelSize}px ${settings.labelFont}`;
    const label = typeof data.label === 'string' && data.label !== '' ? context.measureText(data.label).width + LABEL_GAP : 0;
    const height = Math.max(settings.labelSize, 2 * data.size) + 2 * PADDING;
    context.beginPath();
    context.roundRect(data.x - data.size - PADDING, data.y - height / 2, 2 * (data.size + PADDING) + label, height, height / 2);
    context.shadowBlur = 8;
    context.shadowColor = 'rgba(0, 0, 0, 0.35)';
    context.fillStyle = boxFill;
    context.fill();
    context.shadowBlur = 0;
    context.strokeStyle = boxEdge;
    context.lineWidth = 1;
    context.stroke();
    drawDiscNodeLabel(context, data, settings);
  };
}
