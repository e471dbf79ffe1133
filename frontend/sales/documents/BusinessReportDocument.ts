/** Generates the business report PDF in the page and saves it under the given file name. */
import { saveFile } from '@/core/lib/files';
import type { Json } from '@/core/lib/reply';
import { createPdfWriter } from './pdfWriter';
import { layoutBusinessReport } from './reportLayout';
import { loadLogoPng } from './reportLogo';

export interface BusinessReportRequest {
  title: string;
  report: Json;
  logoPath?: string | null;
  fileName: string;
}

export async function generateBusinessReportDocument({
  title,
  report,
  logoPath,
  fileName,
}: BusinessReportRequest): Promise<void> {
  const [writer, logoPng] = await Promise.all([createPdfWriter(), loadLogoPng(logoPath)]);
  layoutBusinessReport(writer, { title, report, logoPng, now: new Date() });
  saveFile(fileName, writer.output());
}
