import { useId, useRef, useState } from 'react';
import { axisLabel, chartGeometry, PLOT_LEFT, type ChartBar } from './chart';
import { useWidth } from './useWidth';

export interface BarChartProps {
  bars: ChartBar[];
  height?: number;
  color?: string;
  unit?: string;
  title: string;
}

const grouping = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 });

/** The interface's one bar chart: an svg with a tooltip, or the same values as a table. */
export function BarChart({ bars, height = 150, color = 'var(--hi)', unit = '', title }: BarChartProps) {
  const figure = useRef<HTMLElement>(null);
  const width = useWidth(figure, 600);
  const [hovered, setHovered] = useState<number | null>(null);
  const [table, setTable] = useState(false);
  const captionId = useId();
  const geometry = chartGeometry(
    bars.map((bar) => bar.value),
    width,
    height,
  );
  const highest = Math.max(0, ...bars.map((bar) => bar.value));
  const shown = hovered === null ? undefined : bars[hovered];

  return (
    <figure ref={figure} className="chart" aria-labelledby={captionId}>
      <div className="chart-head">
        <figcaption id={captionId}>{title}</figcaption>
        <span className="spacer" />
        <button type="button" className="btn ghost sm" aria-pressed={table} onClick={() => setTable(!table)}>
          {table ? 'Chart' : 'Table'}
        </button>
      </div>
      {table ? (
        <ChartTable bars={bars} unit={unit} />
      ) : (
        <svg
          viewBox={`0 0 ${width} ${height}`}
          role="img"
          aria-label={`${title}. Highest ${axisLabel(highest)} ${unit}. Use the Table button for every value.`}
          onMouseLeave={() => setHovered(null)}
        >
          {geometry.grid.map((line) => (
            <g key={line.y}>
              <line x1={PLOT_LEFT} x2={width} y1={line.y} y2={line.y} stroke="var(--border)" strokeWidth={1} />
              <text x={36} y={line.y + 4} textAnchor="end" className="axis">
                {line.label}
              </text>
            </g>
          ))}
          {geometry.bars.map((shape, i) => {
            const bar = bars[i];
            if (!bar) return null;
            return (
              <g key={bar.key}>
                {shape.path && (
                  <path d={shape.path} fill={color} opacity={hovered === null || hovered === i ? 1 : 0.45} />
                )}
                <rect
                  data-testid="bar-hit"
                  x={shape.slotX}
                  y={0}
                  width={geometry.slot}
                  height={height}
                  fill="transparent"
                  onMouseEnter={() => setHovered(i)}
                />
                {shape.labelled && (
                  <text x={shape.x + shape.width / 2} y={height - 6} textAnchor="middle" className="axis">
                    {bar.label}
                  </text>
                )}
              </g>
            );
          })}
        </svg>
      )}
      {!table && shown && (
        <div className="card tip" role="status">
          <div className="tip-label">{shown.label}</div>
          <div>
            {grouping.format(shown.value)} {unit}
          </div>
          {shown.detail.map(([name, text]) => (
            <div key={name} className="muted">
              {name}: {text}
            </div>
          ))}
        </div>
      )}
    </figure>
  );
}

function ChartTable({ bars, unit }: { bars: ChartBar[]; unit: string }) {
  const names = bars[0]?.detail.map(([name]) => name) ?? [];
  return (
    <table className="chart-table">
      <thead>
        <tr>
          <th scope="col">Day</th>
          <th scope="col">{unit || 'Value'}</th>
          {names.map((name) => (
            <th key={name} scope="col">
              {name}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {bars.map((bar) => (
          <tr key={bar.key}>
            <th scope="row">{bar.label}</th>
            <td>{grouping.format(bar.value)}</td>
            {bar.detail.map(([name, text]) => (
              <td key={name}>{text}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
