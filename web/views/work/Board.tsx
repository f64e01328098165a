export { FeedLine, feedText } from './board/feed';
import { useParams } from 'react-router';
import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Board() {
  const { slug } = useParams();
  return (
    <>
      <Topbar title="Board" crumb={slug} />
      <div className="page">
        <EmptyState title="The task board is coming">
          The plan, the tasks by status and the latest decisions of this project will show here.
        </EmptyState>
      </div>
    </>
  );
}
