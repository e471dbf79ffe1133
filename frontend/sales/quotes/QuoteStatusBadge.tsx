import { Badge } from '@/core/ui/Feedback';
import { statusTone } from './quoteRules';

/** A quote's status: accepted and sent marked positive, declined negative, others neutral. */
export default function QuoteStatusBadge({ status }: { status: string }) {
  const tone = statusTone(status);
  return (
    <Badge
      tone={tone === 'positive' ? 'success' : 'neutral'}
      className={tone === 'negative' ? 'border-destructive/30 bg-destructive/10 text-destructive' : undefined}
    >
      {status}
    </Badge>
  );
}
