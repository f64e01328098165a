import type { ReactNode, SVGProps } from 'react';

export interface IconProps extends SVGProps<SVGSVGElement> {
  size?: number;
}

function icon(name: string, paths: ReactNode) {
  function Icon({ size = 18, ...rest }: IconProps) {
    return (
      <svg
        viewBox="0 0 24 24"
        width={size}
        height={size}
        fill="none"
        stroke="currentColor"
        strokeWidth={1.6}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
        focusable="false"
        {...rest}
      >
        {paths}
      </svg>
    );
  }
  Icon.displayName = name;
  return Icon;
}

export const IconCluster = icon(
  'IconCluster',
  <>
    <path d="M12 12 5.5 6.5M12 12l6.5-5.5M12 12l-6.5 5.5M12 12l6.5 5.5" opacity={0.45} />
    <circle cx="12" cy="12" r="2.6" />
    <circle cx="5" cy="6" r="1.6" />
    <circle cx="19" cy="6" r="1.6" />
    <circle cx="5" cy="18" r="1.6" />
    <circle cx="19" cy="18" r="1.6" />
  </>,
);

export const IconBoard = icon(
  'IconBoard',
  <>
    <rect x="3.5" y="4" width="4.5" height="15" rx="1.2" />
    <rect x="9.75" y="4" width="4.5" height="10" rx="1.2" />
    <rect x="16" y="4" width="4.5" height="12.5" rx="1.2" />
  </>,
);

export const IconDocument = icon(
  'IconDocument',
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5" />
    <path d="M8.5 12.5h7M8.5 15.5h7M8.5 18.5h4" />
  </>,
);

export const IconPlug = icon(
  'IconPlug',
  <>
    <path d="M9 3v4M15 3v4" />
    <path d="M6.5 7h11v4a5.5 5.5 0 0 1-11 0z" />
    <path d="M12 16.5V21" />
  </>,
);

export const IconPulse = icon('IconPulse', <path d="M3 12h4l2.5-6 4 12 2.5-6H21" />);

export const IconChart = icon(
  'IconChart',
  <>
    <path d="M3.5 20.5h17" />
    <rect x="6" y="12" width="2" height="5" rx=".6" />
    <rect x="11" y="7" width="2" height="10" rx=".6" />
    <rect x="16" y="9" width="2" height="8" rx=".6" />
  </>,
);

export const IconPlus = icon('IconPlus', <path d="M12 5v14M5 12h14" />);

export const IconSearch = icon(
  'IconSearch',
  <>
    <circle cx="11" cy="11" r="6.5" />
    <path d="m20 20-4.2-4.2" />
  </>,
);

export const IconCopy = icon(
  'IconCopy',
  <>
    <rect x="9" y="9" width="11" height="11" rx="2" />
    <path d="M15 9V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h3" />
  </>,
);

export const IconClose = icon('IconClose', <path d="M6 6l12 12M18 6 6 18" />);

export const IconFile = icon(
  'IconFile',
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5" />
  </>,
);

export const IconArrowRight = icon('IconArrowRight', <path d="M5 12h14M13 6l6 6-6 6" />);

export const IconCheck = icon('IconCheck', <path d="m5 12.5 4.5 4.5L19 7.5" />);

export const IconWarning = icon(
  'IconWarning',
  <>
    <path d="M10.3 4.2 2.6 17.5A2 2 0 0 0 4.3 20.5h15.4a2 2 0 0 0 1.7-3L13.7 4.2a2 2 0 0 0-3.4 0z" />
    <path d="M12 9.5v4.5M12 17.2v.1" />
  </>,
);

export const IconSun = icon(
  'IconSun',
  <>
    <circle cx="12" cy="12" r="4" />
    <path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4" />
  </>,
);

export const IconMoon = icon('IconMoon', <path d="M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z" />);

export const IconKeyboard = icon(
  'IconKeyboard',
  <>
    <rect x="2.5" y="6" width="19" height="12" rx="2" />
    <path d="M6.5 10h1M10.5 10h1M14.5 10h1M18 10h-.5M8 14h8" />
  </>,
);

export const IconPencil = icon(
  'IconPencil',
  <>
    <path d="M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16z" />
    <path d="m13.5 6.5 4 4" />
  </>,
);

export const IconDownload = icon(
  'IconDownload',
  <>
    <path d="M12 4v11M7 10.5l5 5 5-5" />
    <path d="M4.5 20h15" />
  </>,
);
