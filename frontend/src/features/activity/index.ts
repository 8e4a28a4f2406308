// The activity pages, as the application's routes show them.

export { ActivityPage, type ActivityPageProps } from "./activity-page";
export { AnalyticsPage } from "./analytics-page";
