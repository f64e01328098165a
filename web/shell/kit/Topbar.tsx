import type { ReactNode } from 'react';

export interface TopbarProps {
  title: ReactNode;
  crumb?: ReactNode;
  /** The view's actions, at the right. */
  children?: ReactNode;
}

/** A text shown cut short keeps its whole wording as a tooltip. */
const fullText = (node: ReactNode) => (typeof node === 'string' ? node : undefined);

/** The page header of a view. */
export function Topbar({ title, crumb, children }: TopbarProps) {
  return (
    <header className="topbar">
      <div className="topbar-title">
        {crumb !== undefined && crumb !== null && crumb !== '' && (
          <div className="crumb" title={fullText(crumb)}>
            {crumb}
          </div>
        )}
        <h1 title={fullText(title)}>{title}</h1>
      </div>
      <span className="spacer" />
      {children}
    </header>
  );
}
