import { useParams } from 'react-router';
import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function FileView() {
  const { slug } = useParams();
  return (
    <>
      <Topbar title="File" crumb={slug} />
      <div className="page">
        <EmptyState title="The file page is coming">
          This file will open here to read, edit and review.
        </EmptyState>
      </div>
    </>
  );
}
